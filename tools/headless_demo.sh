#!/usr/bin/env bash
# The demo without a display: formia-cli on the bundled program folder.
set -uo pipefail
DIST="$1"
CLI="$DIST/formia-cli"
echo "== formia-cli --help"
"$CLI" --help
if "$CLI" catalogue decs >/dev/null 2>&1; then
  echo "== Declarations of the newest year"
  "$CLI" catalogue decs
fi
echo "== The codec: encode and decode a line"
tmp=$(mktemp -d)
printf 'Демо|строка|\r\n' | iconv -f UTF-8 -t CP1251 | "$CLI" codec encode "$tmp/demo.dat" --encipher --key working
"$CLI" codec decode "$tmp/demo.dat" --decipher --key working | iconv -f CP1251 -t UTF-8
rm -rf "$tmp"
