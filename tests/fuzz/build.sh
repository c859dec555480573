#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into fuzz-build/ (CMake supplies the Qt compile
# and link lines) and, with a target name and a number of seconds, runs it
# over its corpus:
#   tests/fuzz/build.sh                 build all
#   tests/fuzz/build.sh document 120    build, then fuzz 'document' for 120 s
# FUZZ_JOBS sets the build's parallelism (default 4).
set -euo pipefail
cd "$(dirname "$0")/../.."
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B fuzz-build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTARVO_TESTS=ON -DTARVO_SANITIZE=ON -DTARVO_PCH=OFF \
  -DTARVO_LIBFUZZER=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  "${launcher[@]}" >/dev/null
targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  targets+=("$name")
done
cmake --build fuzz-build -j "${FUZZ_JOBS:-4}" --target "${targets[@]}"
if [ $# -ge 1 ]; then
  mkdir -p "tests/fuzz/corpus/$1"
  "fuzz-build/tests/fuzz_$1" -max_total_time="${2:-60}" -max_len=65536 "tests/fuzz/corpus/$1"
fi
