#!/usr/bin/env bash
# package_test.sh <build dir> <work dir> <source dir> <version> <program>...:
# makes the Debian package and the tarball with cpack and checks what they
# hold and, for the Debian package, its control fields.
set -u
build=$1 work=$2 source=$3 version=$4
shift 4
programs=("$@")

command -v cpack >/dev/null || { echo "skipped: cpack is not installed"; exit 77; }
command -v dpkg-deb >/dev/null || { echo "skipped: dpkg-deb is not installed"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
if ! log=$(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work" 2>&1); then
  printf 'cpack failed:\n%s\n' "$log"
  exit 1
fi

# The files every package holds, below its prefix.
expected_files() {
  local prefix=$1
  for program in "${programs[@]}"; do
    echo "$prefix/bin/$program"
    echo "$prefix/share/man/man1/$program.1"
    echo "$prefix/share/bash-completion/completions/$program"
    echo "$prefix/share/fish/vendor_completions.d/$program.fish"
  done
  echo "$prefix/share/zsh/vendor-completions/_cuekit"
  echo "$prefix/share/man/man5/cuekit-script.5"
  for header in "$source"/common/include/cuekit/*.h; do
    echo "$prefix/include/cuekit/${header##*/}"
  done
  echo "$prefix/lib/libcuekit_common.a"
  echo "$prefix/lib/cmake/cuekit/cuekitConfig.cmake"
  echo "$prefix/lib/cmake/cuekit/cuekitConfigVersion.cmake"
  echo "$prefix/lib/cmake/cuekit/cuekitTargets.cmake"
}

failed=0
# Reports the expected files that a listing (one path a line) lacks.
check_listing() {
  local what=$1 listing=$2 prefix=$3 missing
  missing=$(comm -23 <(expected_files "$prefix" | sort) <(sort <<<"$listing"))
  if [[ -n $missing ]]; then
    printf '%s lacks:\n%s\nit holds:\n%s\n' "$what" "$missing" "$listing"
    failed=1
  fi
}

debs=("$work"/*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
  printf 'expected one .deb in %s, found: %s\n' "$work" "$(ls "$work")"
  exit 1
fi
deb=${debs[0]}
check_listing "$deb" "$(dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./||')" usr

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == cuekit ]] || { echo "Package: $(field Package)"; failed=1; }
[[ $(field Version) == "$version" ]] || { echo "Version: $(field Version), not $version"; failed=1; }
[[ $(field Section) == utils ]] || { echo "Section: $(field Section)"; failed=1; }
[[ -n $(field Maintainer) ]] || { echo "no Maintainer"; failed=1; }
depends=$(field Depends)
libc6='(^|[ ,])libc6([ ,(]|$)'
[[ $depends =~ $libc6 ]] || { echo "Depends does not name libc6: $depends"; failed=1; }

tarballs=("$work"/*.tar.gz)
if ((${#tarballs[@]} != 1)) || [[ ! -f ${tarballs[0]} ]]; then
  printf 'expected one .tar.gz in %s, found: %s\n' "$work" "$(ls "$work")"
  exit 1
fi
tarball=${tarballs[0]}
top=$(basename "$tarball" .tar.gz)
[[ $top == cuekit-"$version"-* ]] || { echo "tarball $top does not carry the version $version"; failed=1; }
check_listing "$tarball" "$(tar -tzf "$tarball")" "$top"

exit "$failed"
