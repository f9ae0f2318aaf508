#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/fuzz/ with clang (not part of the test run).
# Run one with e.g.: build-fuzz/fuzz/codec_fuzz -max_total_time=60
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "clang++ is not installed: no fuzz targets"; exit 0; }
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/formia-ccache}"
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMIA_FUZZ=ON
fi
targets=$(ls fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/\.cpp$//')
cmake --build build-fuzz -j "$(nproc)" --target $targets
