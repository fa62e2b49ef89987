#!/usr/bin/env bash
# man_page_test.sh <page>: the page renders for a UTF-8 and for a plain ASCII
# terminal without a single groff warning, fits an 80-column terminal, and has
# the sections every page of the suite has.
set -u
page=$1

command -v groff >/dev/null || { echo "skipped: groff is not installed"; exit 77; }
[[ -f $page ]] || { echo "no such page: $page"; exit 1; }

failed=0
for device in utf8 ascii; do
  warnings=$(groff -man -T"$device" -ww -z "$page" 2>&1)
  status=$?
  if ((status != 0)) || [[ -n $warnings ]]; then
    printf '%s (-T%s): groff exited %d\n%s\n' "$page" "$device" "$status" "$warnings"
    failed=1
  fi
done

wide=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null | awk 'length > 80 { print NR ": " $0 }')
if [[ -n $wide ]]; then
  printf '%s: lines wider than 80 columns:\n%s\n' "$page" "$wide"
  failed=1
fi

for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  if ! grep -Eq "^\.SH \"?$section\"?\$" "$page"; then
    echo "$page: no $section section"
    failed=1
  fi
done

exit "$failed"
