#!/usr/bin/env bash
# shell_completion_test.sh <zsh|fish> <completion dir> <bin dir> <program>...:
# in a clean shell of that kind, with the completions of the directory and the
# programs of the bin directory on PATH, what completion offers at the end of
# each command line of a table. What a shell offers is written the same way
# for both: the entries joined by "|", an argument's name with what it means
# as "<name> (meaning)"; an expectation is a glob pattern.
set -u
shell=$1 completions=$(cd "$2" && pwd) bin=$(cd "$3" && pwd)
shift 3
programs=("$@")
here=$(cd "$(dirname "$0")" && pwd)

command -v "$shell" >/dev/null || { echo "skipped: $shell is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/work" "$scratch/fish"
touch "$scratch/work/script.txt" "$scratch/work/show.txt"
cd "$scratch/work" || exit 1
export PATH="$bin:$PATH"

# What the shell offers for each line given, one line each, as it gives it.
offers() {
  case $shell in
    zsh)
      timeout 60 zsh -f "$here/zsh_offers.zsh" "$completions" "$@"
      ;;
    fish)
      # Each program completes from its own copy of the one file, as installed.
      for program in "${programs[@]}"; do
        cp "$completions/cuekit.fish" "$scratch/fish/$program.fish" || return
      done
      local line
      for line in "$@"; do
        # shellcheck disable=SC2016 # fish expands these
        timeout 60 fish --no-config -c 'set fish_complete_path $argv[1] $fish_complete_path
          echo (string join "|" -- (complete -C $argv[2]))' "$scratch/fish" "$line"
      done
      ;;
  esac
}

# One shell's entries, as offers prints them, in the common form.
common_form() {
  awk -v shell="$shell" -F'|' '{
    out = ""; meaning = ""
    for (i = 1; i <= NF; i++) {
      entry = $i
      if (shell == "zsh" && entry ~ /^message:/) {
        sub(/^message:/, "", entry)
        split(entry, part, "  ")
        entry = part[1] " (" substr(entry, length(part[1]) + 3) ")"
      } else if (shell == "fish") {
        sub(/\t.*/, "", entry)
        if (entry ~ /^\(/) { meaning = entry; continue }
      }
      out = out (out == "" ? "" : "|") entry
    }
    if (meaning != "") out = out " " meaning
    print out
  }'
}

lines=() patterns=()
row() { lines+=("$1"); patterns+=("$2"); }
present() { [[ " ${programs[*]} " == *" $1 "* ]]; }

for program in "${programs[@]}"; do
  row "$program -" '--help|--version'
  row "$program --v" '--version'
  row "$program --x" ''
  row "$program --help " ''
  row "$program --version " ''
  row "$program < sc" 'script.txt'
  row "$program 0 > sh" 'show.txt'
done
if present orbitgen; then
  row 'orbitgen ' '<start> (*)'
  row 'orbitgen 0 ' '<t> (time from one step to the next*)'
  row 'orbitgen -5 ' '<t> (*)'
  row 'orbitgen 0 -1 ' '<d> (*)'
  row 'orbitgen 0 1 2 ' '<len> (*)'
  row 'orbitgen 0 1 2 3 ' ''
  row 'orbitgen 12' ''
  row 'orbitgen 0 --h' ''
  row 'orbitgen -- ' '<start> (*)'
  row 'orbitgen -- 0 ' '<t> (*)'
  row 'orbitgen 0 < script.txt 1 ' '<d> (*)'
  row 'orbitgen 0 1 >show.txt 2 ' '<len> (*)'
fi
if present driftgen; then
  row 'driftgen ' '<t> (*)'
  row 'driftgen 1 2 3 4 5 ' '<zy> (*)'
  row 'driftgen 1 2 3 4 5 6 ' ''
fi
if present reprise; then
  row 'reprise ' '<time> (*)'
  row 'reprise < script.txt 0 ' '<num> (number of copies*)'
  row 'reprise 0 2 ' ''
fi
if present pullback; then
  row 'pullback ' '<amount> (*)'
  row 'pullback 1000 ' ''
fi
if present kindsieve; then
  row 'kindsieve ' ''
  row 'kindsieve x ' ''
fi

mapfile -t got < <(offers "${lines[@]}" | common_form)
failed=0
for i in "${!lines[@]}"; do
  # shellcheck disable=SC2053 # the expectation is a pattern
  if [[ ${got[i]-(nothing)} != ${patterns[i]} ]]; then
    printf 'FAIL (%s): [%s]\n  expected: %s\n  got:      %s\n' "$shell" "${lines[i]}" "${patterns[i]}" "${got[i]-(nothing)}"
    failed=1
  fi
done
exit "$failed"
