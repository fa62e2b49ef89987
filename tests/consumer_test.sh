#!/usr/bin/env bash
# consumer_test.sh <way> <stage> <consumer source> <work dir> <c++ compiler> <flags>:
# builds the small program in <consumer source> against the staged install,
# the way a user would, and runs it. The ways:
#   find_package  a CMake project finds cuekit through CMAKE_PREFIX_PATH;
#   pkg-config    the program is compiled with the flags pkg-config gives for
#                 cuekit, as a Makefile would (skipped without pkg-config).
set -u
way=$1 stage=$2 source=$3 work=$4 compiler=$5 flags=$6

build_with_find_package() {
  if ! log=$(cmake -S "$source" -B "$work" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_CXX_COMPILER="$compiler" \
               -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" 2>&1); then
    printf 'configuring the consumer failed:\n%s\n' "$log"
    exit 1
  fi
  found=$(sed -n 's/^cuekit_DIR:PATH=//p' "$work/CMakeCache.txt")
  if [[ $found != "$stage/lib/cmake/cuekit" ]]; then
    echo "find_package(cuekit) found $found, not the staged package"
    exit 1
  fi
  if ! log=$(cmake --build "$work" 2>&1); then
    printf 'building the consumer failed:\n%s\n' "$log"
    exit 1
  fi
}

build_with_pkg_config() {
  command -v pkg-config >/dev/null || { echo "skipped: pkg-config is not installed"; exit 77; }

  export PKG_CONFIG_PATH=$stage/lib/pkgconfig
  if ! version=$(pkg-config --modversion cuekit 2>&1); then
    printf 'pkg-config does not find cuekit in %s:\n%s\n' "$PKG_CONFIG_PATH" "$version"
    exit 1
  fi
  # The paths follow from where the file lies.
  includedir=$(pkg-config --variable=includedir cuekit)
  if [[ ! -f $includedir/cuekit/entry_writer.h ]]; then
    echo "includedir $includedir does not hold cuekit/entry_writer.h"
    exit 1
  fi

  mkdir -p "$work"
  # shellcheck disable=SC2046,SC2086 # the flags are words
  if ! log=$("$compiler" -std=c++20 $flags $(pkg-config --cflags cuekit) "$source/main.cpp" -o "$work/consumer" \
               $(pkg-config --libs cuekit) 2>&1); then
    printf 'building with pkg-config --cflags --libs cuekit (%s %s) failed:\n%s\n' \
      "$(pkg-config --cflags cuekit)" "$(pkg-config --libs cuekit)" "$log"
    exit 1
  fi
}

rm -rf "$work"
case $way in
  find_package) build_with_find_package ;;
  pkg-config) build_with_pkg_config ;;
  *) echo "consumer_test.sh: no way to build called $way"; exit 1 ;;
esac

expected='1 250 40 35 -35 -0.785398 0.300000 0.310000 1'
output=$("$work/consumer")
status=$?
if ((status != 0)) || [[ $output != "$expected" ]]; then
  printf 'consumer exited %d and wrote:\n%s\nexpected:\n%s\n' "$status" "$output" "$expected"
  exit 1
fi
