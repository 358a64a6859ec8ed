#!/bin/sh
# A bad --sim-faults plan: the bad part is named on standard error and the
# program does not start (exit status 2, nothing on standard output).
#   bad_fault_plan.sh KARVO
karvo=$1
fail=0
check() {  # PLAN BAD_PART
  err=$("$karvo" --sim --sim-faults "$1" 2>&1 >/dev/null)
  code=$?
  if [ "$code" -ne 2 ]; then echo "--sim-faults '$1': exit status $code, not 2"; fail=1; fi
  case $err in
    *"\"$2\""*) ;;
    *) echo "--sim-faults '$1': the message does not name \"$2\": $err"; fail=1 ;;
  esac
}
check 'unplug@20s,refuse=0x1FF@3s' '0x1FF'
check 'unplug@20s,wobble' 'wobble'
check 'unplug@twenty' 'twenty'
check 'replug@5s+1s' '1s'
[ $fail = 0 ] && echo "bad fault plans are refused, naming the bad part"
exit $fail
