#!/usr/bin/env bash
# Usage: shellcheck_test.sh <file>...: the bash completions, each read as
# bash, give the checker nothing to say.
set -u

command -v shellcheck >/dev/null || { echo "skipped: shellcheck is not installed"; exit 77; }

if ! messages=$(shellcheck --shell=bash --severity=style "$@" 2>&1); then
  printf 'shellcheck:\n%s\n' "$messages"
  exit 1
fi
