#!/usr/bin/env bash
# Sets everything up and runs the whole test suite; ctest's summary is printed last.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
BUILD_DIR="${FORMIA_BUILD_DIR:-build}"
source tools/start_xvfb.sh
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 900
