#!/usr/bin/env bash
# Builds the demo project of the program folder through formia-cli, so that it is always what
# the engine of this build computes: 910.00 for the first half of 2026 with the monthly figures.
set -euo pipefail
DIST="$1"
OUT="$DIST/Save/Демо 910 2026.tax6"
CLI=("$DIST/formia-cli" --root "$DIST" --year 2026 --today 2026-07-15 --seed 1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${CLI[@]}" project new "$tmp/demo.tax6" --add 910 >/dev/null
"${CLI[@]}" project set "$tmp/demo.tax6" \
  910.00.05_A=1 910.00.001_=48500000 910.00.002_=6 \
  910.00.008_I=61200 910.00.008_II=61200 910.00.008_III=63500 910.00.008_IV=63500 910.00.008_V=64800 910.00.008_VI=64800 \
  910.00.009_I=720000 910.00.009_II=720000 910.00.009_III=745000 910.00.009_IV=745000 910.00.009_V=760000 910.00.009_VI=760000 \
  >/dev/null
"${CLI[@]}" project note "$tmp/demo.tax6" 910.00.001_ "Доход сверен с книгой учёта доходов и расходов." >/dev/null
mkdir -p "$DIST/Save"
mv "$tmp/demo.tax6" "$OUT"

# The demo of form 328: an application with three dozen imported goods and two contracts.
OUT328="$DIST/Save/Демо заявление 328 2026.tax6"
"${CLI[@]}" project new "$tmp/demo328.tax6" --add 328 >/dev/null
mapfile -t ASSIGN < <(python3 "$(dirname "$0")/demo_328_values.py")
"${CLI[@]}" project set "$tmp/demo328.tax6" "${ASSIGN[@]}" >/dev/null
mv "$tmp/demo328.tax6" "$OUT328"
