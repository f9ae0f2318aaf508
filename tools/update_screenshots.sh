#!/usr/bin/env bash
# Builds, runs the window tests and copies the pictures they take (build/screenshots/) into
# docs/screenshots/. Test runs alone never touch docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR="${FORMIA_BUILD_DIR:-build}"
SHOTS="$BUILD_DIR/screenshots"
# The real-window pictures need an X server: start a private one when there is none.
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
# Only this run's pictures are copied.
rm -rf "$SHOTS"
(cd "$BUILD_DIR" && ctest -L widgets --output-on-failure -j "$(nproc)")
shopt -s nullglob
shots=("$SHOTS"/*.png)
if [ ${#shots[@]} -eq 0 ]; then
  echo "update_screenshots: no pictures in $SHOTS" >&2
  exit 1
fi
for f in "${shots[@]}"; do
  name="$(basename "$f")"
  [ -e "docs/screenshots/$name" ] || echo "update_screenshots: new picture $name"
  cp "$f" "docs/screenshots/$name"
done
echo "update_screenshots: ${#shots[@]} pictures copied into docs/screenshots/"
