#!/usr/bin/env bash
# update_readme_test.sh <update-readme>: the README updater replaces exactly the
# lines between its markers with the results file, keeps the markers and every
# other byte, and refuses, with status 1 and the README untouched, whenever the
# markers or the results are not as they must be.
set -u
updater=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  printf 'FAILED: %s\n' "$*"
  failed=1
}

# Results with the characters a sed or awk replacement would mangle.
printf '| program | vs C baseline |\n|---|---|\n| `pullback 1000` | 26.9x (≥60x) & a\\b /x/ $1 |\n' >"$work/results.md"

before=$'# cuekit\n\nSome text.\n\n### Latest benchmark\n\n'
after=$'\n## Next section\n\nmore text\n'
old_table=$'not measured yet\n| old | table |\n'

# A README with the given text; prints its path.
readme_with() {
  local path=$work/README-$RANDOM.md
  printf '%s' "$1" >"$path"
  echo "$path"
}

# The updater succeeds on the README and leaves exactly `expected`.
expect_update() {
  local what=$1 readme=$2 expected=$3 results=${4:-$work/results.md}
  local err status
  err=$("$updater" "$readme" "$results" 2>&1 >/dev/null)
  status=$?
  if ((status != 0)); then
    fail "$what: exit status $status, stderr: $err"
  elif ! cmp -s "$readme" <(printf '%s' "$expected"); then
    fail "$what: README is not as expected:"
    diff <(printf '%s' "$expected") "$readme"
  fi
}

# The updater refuses: status 1, a message naming the problem, README as it was.
expect_refusal() {
  local what=$1 readme=$2 message=$3 results=${4:-$work/results.md}
  local copy=$work/unchanged err status
  cp "$readme" "$copy"
  err=$("$updater" "$readme" "$results" 2>&1 >/dev/null)
  status=$?
  ((status == 1)) || fail "$what: exit status $status, not 1"
  [[ $err == *"$message"* ]] || fail "$what: stderr \"$err\" does not say \"$message\""
  cmp -s "$readme" "$copy" || fail "$what: the README was changed"
  if ls "$readme".?????? >/dev/null 2>&1; then fail "$what: a temporary file was left behind"; fi
}

results=$(cat "$work/results.md")$'\n'
begin='<!-- bench:begin -->'
end='<!-- bench:end -->'

r=$(readme_with "$before$begin"$'\n'"$old_table$end"$'\n'"$after")
expect_update "table replaced" "$r" "$before$begin"$'\n'"$results$end"$'\n'"$after"
expect_update "second run gives the same README" "$r" "$before$begin"$'\n'"$results$end"$'\n'"$after"

r=$(readme_with "$before$begin"$'\n'"$end"$'\n'"$after")
expect_update "empty between the markers" "$r" "$before$begin"$'\n'"$results$end"$'\n'"$after"

r=$(readme_with "$begin"$'\n'"$old_table$end")
expect_update "markers first and last, no newline at the end" "$r" "$begin"$'\n'"$results$end"

r=$(readme_with $'a\r\n'"$begin"$'\r\n'"old"$'\r\n'"$end"$'\r\n'"b"$'\r\n')
expect_update "CR-LF lines" "$r" $'a\r\n'"$begin"$'\r\n'"$results$end"$'\r\n'"b"$'\r\n'

printf 'no newline at the end' >"$work/short.md"
r=$(readme_with "$before$begin"$'\n'"$old_table$end"$'\n'"$after")
expect_update "results without a final newline" "$r" \
  "$before$begin"$'\n'"no newline at the end"$'\n'"$end"$'\n'"$after" "$work/short.md"

# A marker mentioned inside a line is not a marker.
r=$(readme_with "$before"'Write `'"$begin"'` here.'$'\n'"$begin"$'\n'"x"$'\n'"$end"$'\n'"$after")
expect_update "marker text inside a line" "$r" \
  "$before"'Write `'"$begin"'` here.'$'\n'"$begin"$'\n'"$results$end"$'\n'"$after"

expect_refusal "no begin marker" "$(readme_with "$before$old_table$end"$'\n'"$after")" "no line $begin"
expect_refusal "no end marker" "$(readme_with "$before$begin"$'\n'"$old_table$after")" "no line $end"
expect_refusal "no markers" "$(readme_with "$before$after")" "no line $begin"
expect_refusal "end before begin" "$(readme_with "$before$end"$'\n'"$old_table$begin"$'\n'"$after")" \
  "$end before $begin"
expect_refusal "two begin markers" \
  "$(readme_with "$begin"$'\n'"$begin"$'\n'"$old_table$end"$'\n'"$after")" "more than one line $begin"
expect_refusal "two end markers" \
  "$(readme_with "$begin"$'\n'"$old_table$end"$'\n'"$end"$'\n'"$after")" "more than one line $end"
expect_refusal "no results file" "$(readme_with "$begin"$'\n'"$end"$'\n')" "no results" "$work/missing.md"
: >"$work/empty.md"
expect_refusal "empty results file" "$(readme_with "$begin"$'\n'"$end"$'\n')" "no results" "$work/empty.md"

status=0
"$updater" "$work/missing-README.md" "$work/results.md" >/dev/null 2>&1 || status=$?
((status == 1)) || fail "no README: exit status $status, not 1"

exit "$failed"
