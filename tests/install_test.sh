#!/usr/bin/env bash
# install_test.sh <build dir> <stage> <source dir> <version> <program>...:
# installs the build into an empty staging prefix and checks that it holds
# exactly the expected files, that the installed programs run, and that man
# finds the installed pages. CUEKIT_ZSH_COMPLETION_DIR, in the environment, is
# where the build puts the zsh function.
set -u
build=$1 stage=$2 source=$3 version=$4
shift 4
programs=("$@")

rm -rf "$stage"
if ! log=$(cmake --install "$build" --prefix "$stage" 2>&1); then
  printf 'cmake --install failed:\n%s\n' "$log"
  exit 1
fi

expected=$(
  for program in "${programs[@]}"; do
    echo "bin/$program"
    echo "share/man/man1/$program.1.gz"
    echo "share/bash-completion/completions/$program"
    echo "share/fish/vendor_completions.d/$program.fish"
  done
  echo "$CUEKIT_ZSH_COMPLETION_DIR/_cuekit"
  echo share/man/man5/cuekit-script.5.gz
  for header in "$source"/common/include/cuekit/*.h; do
    echo "include/cuekit/${header##*/}"
  done
  echo lib/libcuekit_common.a
  echo lib/cmake/cuekit/cuekitConfig.cmake
  echo lib/cmake/cuekit/cuekitConfigVersion.cmake
  echo lib/cmake/cuekit/cuekitTargets.cmake
  echo "lib/cmake/cuekit/cuekitTargets-<config>.cmake"
  echo lib/pkgconfig/cuekit.pc
)
# The file of the build's own configuration takes that configuration's name.
actual=$(cd "$stage" && find . ! -type d | sed 's|^\./||; s|cuekitTargets-[a-z]*\.cmake$|cuekitTargets-<config>.cmake|')

failed=0
layout=$(diff <(sort <<<"$expected") <(sort <<<"$actual"))
if [[ -n $layout ]]; then
  printf 'installed layout differs (< expected, > installed):\n%s\n' "$layout"
  failed=1
fi

for program in "${programs[@]}"; do
  answer=$("$stage/bin/$program" --version 2>&1 | head -1)
  if [[ $answer != "$program (cuekit) $version" ]]; then
    printf 'installed %s --version: "%s"\n' "$program" "$answer"
    failed=1
  fi
done

# The pages are those of the source tree, byte for byte once uncompressed.
for page in "$stage"/share/man/man1/*.1.gz "$stage"/share/man/man5/*.5.gz; do
  name=${page##*/}
  name=${name%.gz}
  gzip -dc "$page" | cmp -s - "$source/man/$name" || { echo "installed $name differs from man/$name"; failed=1; }
done

for header in "$source"/common/include/cuekit/*.h; do
  cmp -s "$header" "$stage/include/cuekit/${header##*/}" || { echo "installed ${header##*/} differs"; failed=1; }
done

# What `man orbitgen` would open once the prefix is on the manual path.
if command -v man >/dev/null; then
  pages=("5 cuekit-script")
  for program in "${programs[@]}"; do
    pages+=("1 $program")
  done
  for page in "${pages[@]}"; do
    read -r section name <<<"$page"
    found=$(man -M "$stage/share/man" -w "$section" "$name" 2>&1)
    want="$stage/share/man/man$section/$name.$section.gz"
    if [[ $found != "$want" ]]; then
      printf 'man -w %s %s: "%s", not %s\n' "$section" "$name" "$found" "$want"
      failed=1
    fi
  done
fi

exit "$failed"
