#!/usr/bin/env bash
# man_synopsis_test.sh <page> <program> <yes|no>: the first line of the page's
# SYNOPSIS, as a reader sees it, is the program's usage line without its
# "usage: ": the first line of --help and, where the program has a usage path
# (yes), exactly what it writes to standard error when given no arguments.
set -u
page=$1 program=$2 has_usage_path=$3

command -v groff >/dev/null || { echo "skipped: groff is not installed"; exit 77; }

synopsis=$(groff -man -Tascii -P-cbou "$page" |
  awk '/^SYNOPSIS/ { inside = 1; next }
       inside && /^[^ ]/ { exit }
       inside && NF { $1 = $1; print; exit }')
if [[ -z $synopsis ]]; then
  echo "$page: no SYNOPSIS line"
  exit 1
fi
expected="usage: $synopsis"
failed=0

help=$("$program" --help </dev/null)
status=$?
if ((status != 0)) || [[ ${help%%$'\n'*} != "$expected" ]]; then
  printf '%s --help exited %d; first line:\n  %s\nSYNOPSIS of %s:\n  %s\n' \
    "$program" "$status" "${help%%$'\n'*}" "$page" "$expected"
  failed=1
fi

if [[ $has_usage_path == yes ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  "$program" </dev/null >"$scratch/out" 2>"$scratch/err"
  status=$?
  printf '%s\n' "$expected" >"$scratch/expected"
  if ((status != 2)) || [[ -s $scratch/out ]] || ! cmp -s "$scratch/err" "$scratch/expected"; then
    printf '%s without arguments exited %d (2 expected), stdout %d bytes; stderr:\n%s\nSYNOPSIS of %s:\n  %s\n' \
      "$program" "$status" "$(wc -c <"$scratch/out")" "$(cat "$scratch/err")" "$page" "$expected"
    failed=1
  fi
fi

exit "$failed"
