#!/bin/bash
# The bash completion of vorlx offers the commands and options vorlx has, and
# record files (or JPEGs after -o) as file names.
#   completion_test.sh COMPLETION_FILE VORLX
set -u
shopt -s extglob
completion=$1 vorlx=$2
source "$completion"
work=$(mktemp -d) && trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir runs && touch a.vorlx b.VORLX c.txt d.jpg e.pdf
fail=0

complete_line() {  # complete_line WORD... (the last word is the one being completed)
    COMP_WORDS=("$vorlx" "$@")
    COMP_CWORD=$#
    _vorlx
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {  # expect "WORDS" "WANTED"
    local words got
    read -ra words <<< "$1"
    [[ $1 == *' ' || -z $1 ]] && words+=("")
    got=$(complete_line "${words[@]}")
    if [ "$got" != "$2" ]; then echo "vorlx $1<TAB>: got \"$got\", want \"$2\""; fail=1; fi
}

# The commands come from vorlx --help: compare with what it lists.
commands=$("$vorlx" --help | sed -nE 's/^  vorlx ([a-z][a-z-]*) .*/\1/p' | sort | tr '\n' ' ')
[ -n "$commands" ] || { echo "vorlx --help lists no commands"; exit 1; }
expect "" "--help --version ${commands% }"
expect "in" "info"
expect "--v" "--version"
expect "info --j" "--json"
expect "export -" "--help --no-sidecar -o"
expect "info " "a.vorlx b.VORLX runs"
expect "info --json a.vorlx " "a.vorlx b.VORLX runs"
expect "export a.vorlx -o " "d.jpg runs"
expect "report -" "--help --lang --per-page --pick --progress -o"
expect "report a.vorlx -o " "e.pdf runs"
expect "report a.vorlx --lang " "en ja"
expect "report a.vorlx --per-page " ""
exit $fail
