#!/usr/bin/env bash
# help_width_test.sh <program>: every line of the program's --help fits an
# 80-column terminal.
set -u
program=$1

help=$("$program" --help </dev/null)
status=$?
if ((status != 0)) || [[ -z $help ]]; then
  printf '%s --help exited %d and wrote %d bytes\n' "$program" "$status" "${#help}"
  exit 1
fi
wide=$(awk 'length > 80 { print NR ": " length " columns: " $0 }' <<<"$help")
if [[ -n $wide ]]; then
  printf '%s --help has lines wider than 80 columns:\n%s\n' "$program" "$wide"
  exit 1
fi
