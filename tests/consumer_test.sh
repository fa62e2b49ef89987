#!/usr/bin/env bash
# consumer_test.sh <stage> <consumer source> <work dir> <c++ compiler> <flags>:
# configures and builds a small project against the staged install, the way a
# user would (find_package through CMAKE_PREFIX_PATH), and runs it.
set -u
stage=$1 source=$2 work=$3 compiler=$4 flags=$5

rm -rf "$work"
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

expected='1 250 40 35 -35 -0.785398 0.300000 0.310000 1'
output=$("$work/consumer")
status=$?
if ((status != 0)) || [[ $output != "$expected" ]]; then
  printf 'consumer exited %d and wrote:\n%s\nexpected:\n%s\n' "$status" "$output" "$expected"
  exit 1
fi
