#!/usr/bin/env bash
# pkgconfig_consumer_test.sh <stage> <consumer source> <work dir> <c++ compiler> <flags>:
# builds the small program of the consumer test against the staged install
# with the flags pkg-config gives for cuekit, the way a Makefile would, and
# runs it.
set -u
stage=$1 source=$2 work=$3 compiler=$4 flags=$5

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

rm -rf "$work"
mkdir -p "$work"
# shellcheck disable=SC2046,SC2086 # the flags are words
if ! log=$("$compiler" -std=c++20 $flags $(pkg-config --cflags cuekit) "$source/main.cpp" -o "$work/consumer" \
             $(pkg-config --libs cuekit) 2>&1); then
  printf 'building with pkg-config --cflags --libs cuekit (%s %s) failed:\n%s\n' \
    "$(pkg-config --cflags cuekit)" "$(pkg-config --libs cuekit)" "$log"
  exit 1
fi

expected='1 250 40 35 -35 -0.785398 0.300000 0.310000 1'
output=$("$work/consumer")
status=$?
if ((status != 0)) || [[ $output != "$expected" ]]; then
  printf 'consumer exited %d and wrote:\n%s\nexpected:\n%s\n' "$status" "$output" "$expected"
  exit 1
fi
