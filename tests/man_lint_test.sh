#!/usr/bin/env bash
# man_lint_test.sh <page>: mandoc, at its strictest (-W all, style hints
# included), has nothing to say about the page.
set -u
page=$1

command -v mandoc >/dev/null || { echo "skipped: mandoc is not installed"; exit 77; }
[[ -f $page ]] || { echo "no such page: $page"; exit 1; }

messages=$(mandoc -Tlint -W all "$page" 2>&1)
status=$?
if ((status != 0)) || [[ -n $messages ]]; then
  printf '%s: mandoc -Tlint -W all exited %d\n%s\n' "$page" "$status" "$messages"
  exit 1
fi
