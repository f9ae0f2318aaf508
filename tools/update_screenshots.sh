#!/usr/bin/env bash
# Builds, runs the window tests and copies the pictures they take (build/screenshots/) into
# docs/screenshots/. Test runs alone never touch docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
BUILD_DIR="${FORMIA_BUILD_DIR:-build}"
SHOTS="$BUILD_DIR/screenshots"
source tools/start_xvfb.sh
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
