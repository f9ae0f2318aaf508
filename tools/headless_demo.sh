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
echo
echo "== The register of the demo application 328 (formia-cli project register-328)"
"$CLI" project register-328 "$DIST/Save/Демо заявление 328 2026.tax6" --out "$tmp/328.pdf" | sed "s|$tmp/||"
if command -v openssl >/dev/null; then
  echo
  echo "== The XML export signed with a key made for the demo, and its signature checked"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/ca.key" -out "$tmp/ca.crt" -days 2 -subj "/CN=Demo CA" \
    -addext basicConstraints=critical,CA:true 2>/dev/null
  openssl req -new -newkey rsa:2048 -nodes -keyout "$tmp/key.pem" -out "$tmp/key.csr" -subj "/CN=Demo signer" 2>/dev/null
  openssl x509 -req -in "$tmp/key.csr" -CA "$tmp/ca.crt" -CAkey "$tmp/ca.key" -CAcreateserial -days 2 \
    -out "$tmp/key.crt" 2>/dev/null
  openssl pkcs12 -export -inkey "$tmp/key.pem" -in "$tmp/key.crt" -out "$tmp/demo.p12" -passout pass:demo
  # A copy of the program folder whose Certs/ trusts the demo CA: the real one never does.
  mkdir -p "$tmp/root/Certs"
  cp -r "$DIST/Data" "$DIST/Help" "$tmp/root/"
  cp "$tmp/ca.crt" "$tmp/root/Certs/demo_ca.crt"
  "$CLI" project xml "$tmp/demo.tax6" --dialect sono --out "$tmp/xml" 910.00
  echo demo | "$CLI" --root "$tmp/root" xml sign "$tmp/xml/910.00.xml" --key-file "$tmp/demo.p12" --password-file - |
    sed "s|$tmp/||"
  "$CLI" --root "$tmp/root" xml verify "$tmp/xml/910.signed.00.xml" | sed "s|$tmp/||"
fi
rm -rf "$tmp"
echo
echo "== Identification numbers (formia-cli check-id)"
"$CLI" check-id iin 860101300007 860101300008
