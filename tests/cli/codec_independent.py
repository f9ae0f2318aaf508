#!/usr/bin/env python3
"""formia-cli's codec against an independent implementation of the same cipher and keys."""
import os
import random
import subprocess
import sys
import tempfile

DIST = sys.argv[1]
CLI = os.path.join(DIST, "formia-cli")
HEAD = "".join(chr(33 + (i * 7) % 90) for i in range(44))
TAIL = "".join(chr(35 + (i * 11) % 88) for i in range(84))
HEADER = (">> Copyright (c) Formia\r\n>> ----------------------------------\r\n"
          ">> YOU SHOULD NOT MODIFY IT YOURSELF\r\n>> ВЫ НЕ ДОЛЖНЫ ИЗМЕНЯТЬ ЭТОТ ФАЙЛ\r\n\r\n").encode("cp1251")


def fields_key(year):
    key = (HEAD + TAIL) if year < 2016 else TAIL
    if year >= 2018:
        key += key[:12]
    if year >= 2020:
        key = key[9:14] + key
    if year >= 2021:
        key = key[20:25] + key
    if year >= 2023:
        p = year % 100
        key = key[p - 1:p + 9] + key
    return key.encode("latin1")


def decs_key(year):
    shift = max(year - 2003, 0) + (1 if year == 2007 else 0)
    return bytes((b + shift) % 256 for b in (HEAD + TAIL).encode("latin1"))


def encipher(data, key):
    s, out = 0, bytearray()
    for i, b in enumerate(data):
        s = (s + b + key[i % len(key)]) % 256
        out.append(s)
    return bytes(out)


def decipher(data, key):
    p, out = 0, bytearray()
    for i, c in enumerate(data):
        out.append((c - key[i % len(key)] - p) % 256)
        p = c
    return bytes(out)


def cli(*args, stdin=None):
    r = subprocess.run([CLI, "--root", DIST, "--key-head", HEAD, "--key-tail", TAIL, *args],
                       input=stdin, capture_output=True)
    if r.returncode != 0:
        raise SystemExit(f"formia-cli {' '.join(args)} failed: {r.returncode} {r.stderr!r} {r.stdout!r}")
    return r.stdout


def main():
    failures = 0
    body = bytes(range(256)) * 3 + "Декларация|910.00|\r\n".encode("cp1251")
    rnd = random.Random(5)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "Fields.dat")
        for year, form in ((2015, 100), (2019, 701), (2020, 200), (2022, 300), (2025, 910), (2026, 1001)):
            key = fields_key(year)
            n = int(str(form)[:2])
            prefix_len = (n - 40 if n >= 50 else n) ** 2 + 42
            # Independent writer -> formia-cli reader.
            prefix = bytes(rnd.randint(32, 131) for _ in range(prefix_len))
            with open(path, "wb") as f:
                f.write(encipher(prefix + body, key))
            got = cli("--year", str(year), "codec", "decode", path, "--as", "fields", "--form", str(form))
            if got != body:
                print(f"FAIL decode fields {year} {form}")
                failures += 1
            # formia-cli writer -> independent reader.
            cli("--year", str(year), "--seed", "3", "codec", "encode", path, "--as", "fields", "--form", str(form), stdin=body)
            with open(path, "rb") as f:
                stored = f.read()
            if decipher(stored, key)[prefix_len:] != body:
                print(f"FAIL encode fields {year} {form}")
                failures += 1
            # The derived key itself.
            line = cli("--year", str(year), "codec", "key", "--key", "fields").decode().strip()
            if line != f"{len(key)}\t{key.hex()}":
                print(f"FAIL key {year}: {line}")
                failures += 1
        # Declarations of a year before 2020: header, then the enciphered body.
        key = decs_key(2019)
        with open(path, "wb") as f:
            f.write(HEADER + encipher(body, key))
        if cli("--year", "2019", "codec", "decode", path, "--as", "decs") != body:
            print("FAIL decode decs 2019")
            failures += 1
        cli("--year", "2019", "codec", "encode", path, "--as", "decs", stdin=body)
        with open(path, "rb") as f:
            stored = f.read()
        if not stored.startswith(HEADER) or decipher(stored[len(HEADER):], key) != body:
            print("FAIL encode decs 2019")
            failures += 1
        # Plain files keep the header; 2020 groups are plain.
        cli("--year", "2020", "codec", "encode", path, "--as", "groups", stdin=body)
        with open(path, "rb") as f:
            if f.read() != HEADER + body:
                print("FAIL plain groups 2020")
                failures += 1
    print(f"{'codec_independent'}: {0 if failures else 1} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
