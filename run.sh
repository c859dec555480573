#!/usr/bin/env bash
# Installs what is missing, builds Tarvo in Release and starts it on the
# shipped example document.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

example=examples/Cavity.TVL
if [ -f "$example" ]; then
  exec "$build/tarvo" "$example"
fi
exec "$build/tarvo"
