#!/usr/bin/env bash
# Sets everything up and runs Formia on the bundled demo data
# (headless demo with formia-cli when there is no display).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
DIST="${FORMIA_BUILD_DIR:-build}/dist"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$DIST/Formia" "$@"
fi
echo "No display found: running the headless demo with formia-cli instead."
bash tools/headless_demo.sh "$DIST"
