#!/usr/bin/env bash
# completion_test.sh <completions dir>: each program's completion file, sourced
# in a clean bash, registers its function and gives the right COMPREPLY for a
# table of command lines. A row is: program, expected COMPREPLY joined by "|"
# (a glob pattern: an argument's description is matched by "(*)"), and the
# words of the command line, the last one being the word under completion.
set -u
dir=$(cd "$1" && pwd) || exit 1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
touch "$scratch/script.txt" "$scratch/show.txt"
cd "$scratch" || exit 1

# Runs one completion in a fresh shell and prints COMPREPLY joined by "|".
complete_words() {
  local program=$1
  shift
  bash --norc --noprofile -c '
    file=$1 program=$2
    shift 2
    source "$file" || exit 3
    registered=$(complete -p "$program") || exit 4
    [[ $registered == "complete -F _cuekit_$program $program" ]] || { echo "registered: $registered"; exit 5; }
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    "_cuekit_$program" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    (IFS="|"; printf "%s\n" "${COMPREPLY[*]}")
  ' _ "$dir/$program" "$program" "$@"
}

failed=0
check() {
  local program=$1 pattern=$2
  shift 2
  local got status
  got=$(complete_words "$program" "$@")
  status=$?
  # shellcheck disable=SC2053 # the expectation is a pattern
  if ((status != 0)) || [[ $got != $pattern ]]; then
    printf 'FAIL: %s' "$program"
    printf ' [%s]' "$@"
    printf '\n  expected: %s\n  got:      %s (status %d)\n' "$pattern" "$got" "$status"
    failed=1
  fi
}

for program in orbitgen driftgen reprise pullback kindsieve; do
  check "$program" '--help|--version' -
  check "$program" '--help' --he
  check "$program" '--version' --v
  check "$program" '' --x
  check "$program" '' --help ''
  check "$program" '' --version ''
  check "$program" 'script.txt' '<' sc
  check "$program" 'show.txt' 0 '>' sh
done

check orbitgen '<start>|(*)|--help|--version' ''
check orbitgen '' -5
check orbitgen '' 12
check orbitgen '<t>|(*)' 0 ''
check orbitgen '<d>|(*)' 0 -1 ''
check orbitgen '<len>|(*)' 0 1 2 ''
check orbitgen '' 0 1 2 3 ''
check orbitgen '' 0 --h
check orbitgen '<len>|(*)' 0 1 '>' show.txt 2 ''
check orbitgen '<start>|(*)' -- ''
check orbitgen '<t>|(*)' -- 0 ''
check orbitgen '' -- --h
check orbitgen '<t>|(*)' -- --help ''
check orbitgen '<d>|(*)' -- -- 1 ''

check driftgen '<t>|(*)|--help|--version' ''
check driftgen '<start>|(*)' 1 2 ''
check driftgen '<zy>|(*)' 1 2 3 4 5 ''
check driftgen '' 1 2 3 4 5 6 ''

check reprise '<time>|(*)|--help|--version' ''
check reprise '<num>|(*)' 0 ''
check reprise '<num>|(*)' '<' script.txt 0 ''
check reprise '' 0 2 ''

check pullback '<amount>|(*)|--help|--version' ''
check pullback '<amount>|(*)|--help|--version' '<' script.txt ''
check pullback '' 1000 ''
check pullback '<amount>|(*)' -- ''
check pullback '' -- 5 ''

check kindsieve '--help|--version' ''
check kindsieve '' x
check kindsieve '' x ''
check kindsieve '' -- ''

# cueplot takes options anywhere before "--" and files as its operands.
check cueplot '--html|--size|--help|--version' -
check cueplot '--html|--help' --h
check cueplot '--html' script.txt --h
check cueplot '' --help ''
check cueplot '<W>x<H>|(*)' --size ''
check cueplot '<W>x<H>|(*)' --html --size ''
check cueplot '' --size 96
check cueplot 'script.txt' --size 960x540 sc
check cueplot 'script.txt' --html sc
check cueplot 'show.txt' '>' sh
check cueplot '' -- --h

# The programs that take files: options, then file names.
for pair in cuecheck:--strict cuestats:--json; do
  program=${pair%%:*} option=${pair#*:}
  check "$program" "$option|--help|--version" -
  check "$program" "$option" script.txt -
  check "$program" '' --help ''
  check "$program" 'script.txt' sc
  check "$program" 'script.txt' "$option" sc
  check "$program" 'script.txt|show.txt' ''
  check "$program" '' -- -
done

exit "$failed"
