#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BENCH=ON -DTARVO_TESTS=OFF
cmake --build build-bench
ls build-bench/bench 2>/dev/null || true
