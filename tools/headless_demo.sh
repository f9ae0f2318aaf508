#!/usr/bin/env bash
# The demo without a display: formia-cli on the bundled program folder.
set -uo pipefail
DIST="$1"
CLI="$DIST/formia-cli"
PROJECT="$DIST/Save/Демо 910 2026.tax6"
echo "== Declarations of the newest year (formia-cli catalogue decs)"
"$CLI" catalogue decs | cut -f2,3,4
echo
echo "== The demo project's forms and fill states (formia-cli project forms)"
"$CLI" project forms "$PROJECT"
echo
echo "== A value typed into 910.00 line 001 and what the engine computes from it"
tmp=$(mktemp -d)
cp "$PROJECT" "$tmp/demo.tax6"
"$CLI" project set "$tmp/demo.tax6" 910.00.001_=50000000
"$CLI" project get "$tmp/demo.tax6" 910.00.001_ 910.00.004_ 910.00.005_
echo
echo "== The declaration printed: into a PDF (as a printer takes it) and as GIF pictures"
"$CLI" project print "$tmp/demo.tax6" 910 --pdf "$tmp/910.pdf" --filing-date 20.07.2026 | sed "s|$tmp/||"
"$CLI" project print "$tmp/demo.tax6" 910.00 --to-dir "$tmp/pictures" | sed "s|$tmp/||"
"$CLI" project forms "$tmp/demo.tax6"
rm -rf "$tmp"
echo
echo "== Identification numbers (formia-cli check-id)"
"$CLI" check-id iin 860101300007 860101300008
