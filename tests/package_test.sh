#!/usr/bin/env bash
# package_test.sh <build dir> <work dir> <source dir> <version> <program>...:
# makes the Debian packages and the tarball with cpack and checks what each
# holds and, for the Debian packages, their control fields: cuekit has the
# programs, their pages and completions, libcuekit-dev the library, its
# headers and build files, each its copyright and changelog; the tarball has
# all but those two. CUEKIT_ZSH_COMPLETION_DIR, in the environment, is where
# the build puts the zsh function.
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

# The files of each part, below a prefix.
program_files() {
  local prefix=$1
  for program in "${programs[@]}"; do
    echo "$prefix/bin/$program"
    echo "$prefix/share/man/man1/$program.1.gz"
    echo "$prefix/share/bash-completion/completions/$program"
    echo "$prefix/share/fish/vendor_completions.d/$program.fish"
  done
  echo "$prefix/$CUEKIT_ZSH_COMPLETION_DIR/_cuekit"
  echo "$prefix/share/man/man5/cuekit-script.5.gz"
}
development_files() {
  local prefix=$1
  for header in "$source"/common/include/cuekit/*.h; do
    echo "$prefix/include/cuekit/${header##*/}"
  done
  echo "$prefix/lib/libcuekit_common.a"
  echo "$prefix/lib/cmake/cuekit/cuekitConfig.cmake"
  echo "$prefix/lib/cmake/cuekit/cuekitConfigVersion.cmake"
  echo "$prefix/lib/cmake/cuekit/cuekitTargets.cmake"
  echo "$prefix/lib/cmake/cuekit/cuekitTargets-<config>.cmake"
  echo "$prefix/lib/pkgconfig/cuekit.pc"
}
debian_docs() {
  echo "usr/share/doc/$1/copyright"
  echo "usr/share/doc/$1/changelog.gz"
}

failed=0
# Compares the files of a listing (one path a line) with those expected.
check_listing() {
  local what=$1 listing=$2 expected=$3 difference
  listing=$(sed 's|cuekitTargets-[a-z]*\.cmake$|cuekitTargets-<config>.cmake|' <<<"$listing")
  difference=$(diff <(sort <<<"$expected") <(sort <<<"$listing"))
  if [[ -n $difference ]]; then
    printf '%s holds other files than expected (< expected, > found):\n%s\n' "$what" "$difference"
    failed=1
  fi
}

# The files of a Debian package, directories left out.
deb_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./||'; }

check_deb() {
  local package=$1 section=$2 files=$3
  local deb=$work/${package}_${version}_$(dpkg --print-architecture).deb
  if [[ ! -f $deb ]]; then
    printf 'no %s in %s: %s\n' "${deb##*/}" "$work" "$(ls "$work")"
    failed=1
    return
  fi
  check_listing "$deb" "$(deb_files "$deb")" "$files"$'\n'"$(debian_docs "$package")"
  field() { dpkg-deb -f "$deb" "$1"; }
  [[ $(field Package) == "$package" ]] || { echo "$package: Package: $(field Package)"; failed=1; }
  [[ $(field Version) == "$version" ]] || { echo "$package: Version: $(field Version), not $version"; failed=1; }
  [[ $(field Section) == "$section" ]] || { echo "$package: Section: $(field Section), not $section"; failed=1; }
  [[ -n $(field Maintainer) ]] || { echo "$package: no Maintainer"; failed=1; }
  # A short synopsis, then a longer description.
  local description synopsis
  description=$(field Description)
  synopsis=${description%%$'\n'*}
  if ((${#synopsis} == 0 || ${#synopsis} > 80)) || [[ $description != *$'\n '*$'\n '* ]]; then
    printf '%s: Description:\n%s\n' "$package" "$description"
    failed=1
  fi
  # The changelog names this version.
  if [[ $(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$package/changelog.gz" | gzip -dc | head -1) != "cuekit ($version) "* ]]; then
    echo "$package: the changelog does not start with version $version"
    failed=1
  fi
}

check_deb cuekit utils "$(program_files usr)"
depends=$(dpkg-deb -f "$work/cuekit_${version}_$(dpkg --print-architecture).deb" Depends 2>/dev/null)
libc6='(^|[ ,])libc6([ ,(]|$)'
[[ $depends =~ $libc6 ]] || { echo "cuekit: Depends does not name libc6: $depends"; failed=1; }
check_deb libcuekit-dev libdevel "$(development_files usr)"

tarballs=("$work"/*.tar.gz)
if ((${#tarballs[@]} != 1)) || [[ ! -f ${tarballs[0]} ]]; then
  printf 'expected one .tar.gz in %s, found: %s\n' "$work" "$(ls "$work")"
  exit 1
fi
tarball=${tarballs[0]}
top=$(basename "$tarball" .tar.gz)
[[ $top == cuekit-"$version"-* ]] || { echo "tarball $top does not carry the version $version"; failed=1; }
check_listing "$tarball" "$(tar -tzf "$tarball" | grep -v '/$')" "$(program_files "$top")"$'\n'"$(development_files "$top")"

exit "$failed"
