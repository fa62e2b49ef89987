#!/usr/bin/env bash
# lintian_test.sh <source dir> <work dir>: builds the Debian packages afresh
# as the package preset makes them (a release build installed below /usr),
# and lintian finds no error and no warning in either. Its notes (I:) are
# shown, not counted.
set -u
source=$1 work=$2

for tool in lintian cpack dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work"
if ! log=$(cmake -S "$source" -B "$work/build" --preset package 2>&1 &&
           cmake --build "$work/build" 2>&1 &&
           cd "$work/build" && cpack -G DEB -B "$work/packages" 2>&1); then
  printf 'building the packages failed:\n%s\n' "$log"
  exit 1
fi

debs=("$work"/packages/*.deb)
if ((${#debs[@]} != 2)); then
  printf 'expected the two packages, found: %s\n' "$(ls "$work/packages")"
  exit 1
fi

# Where Debian's tools and shells look: the library's build files below the
# multiarch directory, the zsh function where Debian's zsh finds it.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
for wanted in "cuekit_*.deb ./usr/share/zsh/vendor-completions/_cuekit" \
              "libcuekit-dev_*.deb ./usr/lib/$multiarch/pkgconfig/cuekit.pc" \
              "libcuekit-dev_*.deb ./usr/lib/$multiarch/cmake/cuekit/cuekitConfig.cmake"; do
  read -r pattern path <<<"$wanted"
  deb=$(compgen -G "$work/packages/$pattern")
  if ! dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -qxF "$path"; then
    echo "${deb##*/} lacks $path"
    exit 1
  fi
done

# lintian refuses nothing as root but says so; that line is no finding.
findings=$(lintian --display-info --fail-on error,warning "${debs[@]}" 2>&1)
status=$?
findings=$(grep -v '^running with root privileges is not recommended!$' <<<"$findings")
printf 'lintian %s:\n%s\n' "${debs[*]##*/}" "${findings:-(nothing)}"
if ((status != 0)) || grep -q '^[EW]: ' <<<"$findings"; then
  echo "lintian found errors or warnings (status $status)"
  exit 1
fi
