#!/usr/bin/env bash
# Makes the README's picture of a result page: builds the headless driver in
# Release (build-release/, as run.sh does) when needed, runs the cavity
# example to its steady state in a scratch folder, records its result pages
# as "Show Graphic Plot" does, and copies the flow-field page (arrows over
# pressure bands) to docs/cavity.png.
#   JOBS=n   parallel build jobs (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-release
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target tarvo-run

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarvo-picture-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp examples/Cavity.TVL "$scratch/"
"$build/tarvo-run" "$scratch/Cavity.TVL" --pages "$scratch/pages" | tail -n 3

# Pages of the cavity (last step only): 1 domain, 2 flow field, 3 stream
# lines, 4 pressure, 5 speed, 6 vorticity along the lid.
mkdir -p docs
cp "$scratch/pages/page-002.png" docs/cavity.png
echo "docs/cavity.png written"
