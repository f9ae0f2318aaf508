#!/usr/bin/env bash
# The sums of earlier quarters of the demo taxpayer for the "[...]" cells of the invented 300.00
# (third quarter of 2026), entered as the dialog "Суммы прошлых кварталов" does; the store is
# written with the project's save. Only the tests' program folder holds that form.
set -euo pipefail
DIST="$1"
CLI=("$DIST/formia-cli" --root "$DIST" --year 2026 --today 2026-07-15 --seed 1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${CLI[@]}" project new "$tmp/vat.tax6" --add 300 >/dev/null
"${CLI[@]}" project set "$tmp/vat.tax6" 300.00.03_A=3 >/dev/null
"${CLI[@]}" sq set "$tmp/vat.tax6" 300.00.007_ 1=85000 2=42000 >/dev/null
"${CLI[@]}" sq set "$tmp/vat.tax6" 300.00.010_ 1=1250000 2=1380000 >/dev/null
