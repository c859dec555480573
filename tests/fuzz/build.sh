#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into fuzz-build/ and, with
# a target name and a number of seconds, runs it over its corpus:
#   tests/fuzz/build.sh                 build all
#   tests/fuzz/build.sh document 120    build, then fuzz 'document' for 120 s
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTARVO_TESTS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build fuzz-build --target tarvo_subsystems
for src in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp); name=${name#fuzz_}
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. "$src" \
    -o "fuzz-build/fuzz_$name" \
    -Wl,--start-group fuzz-build/libtarvo_*.a -Wl,--end-group \
    $(pkg-config --libs Qt6Widgets Qt6Network Qt6PrintSupport uchardet)
done
if [ $# -ge 1 ]; then
  mkdir -p "tests/fuzz/corpus/$1"
  "fuzz-build/fuzz_$1" -max_total_time="${2:-60}" -max_len=65536 "tests/fuzz/corpus/$1"
fi
