#!/bin/bash
# The manual page names the same options as the program's --help, and for vorlx
# the same commands, each with its own options.
#   man_options.sh karvo PAGE.1 KARVO
#   man_options.sh vorlx PAGE.1 VORLX
set -u
kind=$1 page=$2 prog=$3
fail=0

# Options in a text: -x or --word, at the start of a word or after '[' or '|'.
options() { grep -oE '(^|[][ |,(])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[][ |,(]//' | sort -u; }
# The page's source as plain text: escaped hyphens, font changes and quotes gone.
plain() { sed -E -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\\(..//g' -e 's/\\~/ /g' "$page"; }
# Lines of section .SH NAME (to the next .SH) or subsection .SS NAME (to the next .SS or .SH).
section() { plain | awk -v h=".SH $1" '$0==h{on=1;next} /^\.SH /{on=0} on'; }
subsection() { plain | awk -v h=".SS $1" '$0==h{on=1;next} /^\.S[SH] /{on=0} on'; }

same() {  # same WHAT HELP_OPTIONS PAGE_OPTIONS
  local missing extra
  missing=$(comm -23 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  extra=$(comm -13 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  if [ -n "${missing// }" ]; then echo "$page: $1: in --help but not on the page: $missing"; fail=1; fi
  if [ -n "${extra// }" ]; then echo "$page: $1: on the page but not in --help: $extra"; fail=1; fi
}

help=$("$prog" --help) || { echo "$prog --help failed"; exit 1; }
case $kind in
  karvo)
    same "OPTIONS" "$(echo "$help" | options)" "$(section OPTIONS | options)"
    ;;
  vorlx)
    commands=$(echo "$help" | sed -nE 's/^  vorlx ([a-z][a-z-]*) .*/\1/p' | sort -u)
    page_commands=$(plain | awk '/^\.SH COMMANDS$/{on=1;next} /^\.SH /{on=0} on && /^\.SS /{print $2}' | sort -u)
    same "COMMANDS" "$commands" "$page_commands"
    all_sub=""
    for c in $commands; do
      sub=$("$prog" "$c" --help | options)
      all_sub=$(printf '%s\n%s\n' "$all_sub" "$sub")
      same "command $c" "$sub" "$(subsection "$c" | options)"
    done
    global=$(comm -23 <(echo "$help" | options) <(echo "$all_sub" | sort -u))
    same "OPTIONS" "$global" "$(section OPTIONS | options)"
    ;;
esac
grep -q '^\.SH "\?EXIT STATUS"\?$' "$page" || { echo "$page: no EXIT STATUS section"; fail=1; }
# groff's own complaints (the package checker reports them too)
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then echo "$page: groff: $warnings"; fail=1; fi
[ $fail = 0 ] && echo "$page: options match $prog --help"
exit $fail
