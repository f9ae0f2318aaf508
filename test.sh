#!/usr/bin/env bash
# Sets everything up and runs the whole test suite; ctest's summary is printed last.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
BUILD_DIR="${FORMIA_BUILD_DIR:-build}"
# Tests of real windows need an X server: start a private one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
      XVFB_PID=$!
      trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
      export DISPLAY=":$n"
      sleep 1
      break
    fi
  done
fi
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" --timeout 900
