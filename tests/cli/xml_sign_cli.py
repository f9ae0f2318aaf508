#!/usr/bin/env python3
"""Signing exported XML: a CA and a signer's PKCS#12 made with openssl, the demo project exported
with --sign, the signed copy accepted by xmlsec1 and by formia-cli xml verify alike and rejected by
both once a value changes; bad keys, a wrong password, an untrusted signer and a damaged document
each refused with their message, leaving only the unsigned file."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from clitest import CLI, DIST, check, finish


PASSWORD = "s3cret pass"
DS = "{http://www.w3.org/2000/09/xmldsig#}"


def run(*args, stdin=None):
    r = subprocess.run(list(args), capture_output=True, input=stdin)
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def openssl(*args):
    rc, out, err = run("openssl", *args)
    if rc != 0:
        raise SystemExit("openssl %s: %s" % (" ".join(args), err))


def make_ca(d, name):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{d}/{name}.key", "-out",
            f"{d}/{name}.crt", "-days", "30", "-subj", f"/CN={name}",
            "-addext", "basicConstraints=critical,CA:true", "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_signer(d, ca, name, keyspec=("-newkey", "rsa:2048")):
    openssl("req", "-new", *keyspec, "-nodes", "-keyout", f"{d}/{name}.key", "-out", f"{d}/{name}.csr",
            "-subj", f"/CN={name}/O=Demo")
    openssl("x509", "-req", "-in", f"{d}/{name}.csr", "-CA", f"{d}/{ca}.crt", "-CAkey", f"{d}/{ca}.key",
            "-CAcreateserial", "-days", "30", "-out", f"{d}/{name}.crt")
    openssl("pkcs12", "-export", "-inkey", f"{d}/{name}.key", "-in", f"{d}/{name}.crt", "-out",
            f"{d}/{name}.p12", "-passout", "pass:" + PASSWORD)
    return f"{d}/{name}.p12"


projects = sorted(f for f in os.listdir(os.path.join(DIST, "Save")) if f.endswith(".tax6") and "910" in f)
if not projects:
    print("skipped: no demo project")
    sys.exit(0)

with tempfile.TemporaryDirectory() as tmp:
    # A program folder of our own whose Certs/ trusts the test CA only.
    root = os.path.join(tmp, "root")
    shutil.copytree(DIST, root, ignore=lambda d, names: [n for n in names if d == DIST and
                                                          n in ("Certs", "Formia", "formia-cli", "up")])
    keys = os.path.join(tmp, "keys")
    os.mkdir(keys)
    make_ca(keys, "TestCA")
    make_ca(keys, "OtherCA")
    os.mkdir(os.path.join(root, "Certs"))
    shutil.copy(f"{keys}/TestCA.crt", os.path.join(root, "Certs", "test_ca.crt"))
    good = make_signer(keys, "TestCA", "Signer")
    untrusted = make_signer(keys, "OtherCA", "Stranger")
    ec = make_signer(keys, "TestCA", "EcSigner", ("-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"))
    openssl("pkcs12", "-export", "-nokeys", "-in", f"{keys}/Signer.crt", "-out", f"{keys}/nokey.p12",
            "-passout", "pass:" + PASSWORD)
    with open(f"{keys}/damaged.p12", "wb") as f:
        f.write(open(good, "rb").read()[:200])
    pw = os.path.join(tmp, "pw.txt")
    with open(pw, "w") as f:
        f.write(PASSWORD + "\n")
    wrong = os.path.join(tmp, "wrong.txt")
    with open(wrong, "w") as f:
        f.write("not the password\n")

    def cli(*args, stdin=None):
        rc, out, err = run(CLI, "--root", root, "--year", "2026", *args, stdin=stdin)
        check(PASSWORD not in out + err, "the password is never printed: " + " ".join(args))
        return rc, out

    project = os.path.join(DIST, "Save", projects[0])
    out_dir = os.path.join(tmp, "out")
    rc, out = cli("project", "xml", project, "--dialect", "sono", "--out", out_dir, "910.00",
                  "--sign", "--key-file", good, "--password-file", pw)
    files = sorted(os.listdir(out_dir)) if os.path.isdir(out_dir) else []
    check(rc == 0 and len(files) == 2, "export with signing: %d %r %r" % (rc, out, files))
    signed = [f for f in files if ".signed." in f]
    check(len(signed) == 1 and signed[0].startswith("910.signed.00"), "the signed copy's name: %r" % files)
    if len(signed) == 1:
        signed_path = os.path.join(out_dir, signed[0])
        check(signed[0] in out, "the signed copy is listed: " + out)

        # The shape the reception systems expect.
        tree = ET.parse(signed_path).getroot()
        last = list(tree)[-1]
        check(last.tag == DS + "Signature", "the signature is the root's last child")
        algs = [e.get("Algorithm") for e in last.iter() if e.get("Algorithm")]
        check(algs[:2] == ["http://www.w3.org/TR/2001/REC-xml-c14n-20010315",
                           "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"], "methods: %r" % algs)
        check("http://www.w3.org/2000/09/xmldsig#enveloped-signature" in algs and
              "http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments" in algs, "transforms: %r" % algs)
        check(last.find(f"{DS}KeyInfo/{DS}X509Data/{DS}X509Certificate") is not None, "the certificate")
        check(last.find(f"{DS}SignedInfo/{DS}Reference").get("URI") == "", "the whole document is signed")

        # Both verifiers agree, on the good copy and on one with a changed value.
        tampered = os.path.join(tmp, "tampered.xml")
        text = open(signed_path, encoding="utf-8").read()
        changed = re.sub(r">(\d+)<", lambda m: ">" + str(int(m.group(1)) + 1) + "<", text, count=1)
        check(changed != text, "a value to change")
        with open(tampered, "w", encoding="utf-8") as f:
            f.write(changed)
        for path, valid in ((signed_path, True), (tampered, False)):
            rc_x, _, err = run("xmlsec1", "--verify", "--trusted-pem", f"{keys}/TestCA.crt", path)
            rc_f, out = cli("xml", "verify", path, "--ca", f"{keys}/TestCA.crt")
            check((rc_x == 0) == valid, "xmlsec1 on %s: %d %s" % (path, rc_x, err[-300:]))
            check((rc_f == 0) == valid and ("\tvalid\t" in out) == valid, "xml verify on %s: %r" % (path, out))
        rc, out = cli("xml", "verify", signed_path)
        check(rc == 0 and "\tvalid\t" in out and "CN=Signer" in out, "Certs/ is the default CA store: " + out)
        rc, out = cli("xml", "verify", signed_path, "--ca", f"{keys}/OtherCA.crt")
        check(rc == 2 and "\tinvalid\t" in out, "another CA does not vouch for the signer: " + out)
        rc, out = cli("xml", "verify", os.path.join(out_dir, [f for f in files if ".signed." not in f][0]))
        check(rc == 2 and "no signature" in out, "an unsigned file: " + out)

    # A wrong password: the key store message, only the unsigned file, exit 2.
    out2 = os.path.join(tmp, "out2")
    rc, out = cli("project", "xml", project, "--dialect", "sono", "--out", out2, "910.00",
                  "--sign", "--key-file", good, "--password-file", wrong)
    check(rc == 2 and "LoadKeyStore() Ошибка 0x00000102" in out, "wrong password: %d %r" % (rc, out))
    check(len(os.listdir(out2)) == 1 and ".signed." not in os.listdir(out2)[0], "only the unsigned file")

    # xml sign on a plain file: the refusals, each keeping the file and writing no copy.
    plain = os.path.join(tmp, "plain", "100.00.xml")
    os.mkdir(os.path.dirname(plain))
    with open(plain, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<fno><a>1 &amp; 2</a><!-- c --></fno>\n')
    broken = os.path.join(tmp, "plain", "broken.xml")
    with open(broken, "w") as f:
        f.write("<fno><a></fno>")
    cases = [  # key, document, expected text in the message
        (f"{keys}/damaged.p12", plain, "LoadKeyStore() Ошибка 0x00000103"),
        (f"{keys}/nokey.p12", plain, "LoadKeyStore() Ошибка 0x00000104"),
        (ec, plain, "LoadKeyStore() Ошибка 0x00000106"),
        (f"{keys}/missing.p12", plain, "Не найден файл ключа:"),
        (untrusted, plain, "Возможно не установлены сертификаты."),
        (good, broken, "Не удалось подписать XML. Ошибка 0x00000201"),
    ]
    for key, doc, expected in cases:
        before = open(doc, "rb").read()
        rc, out = cli("xml", "sign", doc, "--key-file", key, "--password-file", "-", stdin=(PASSWORD + "\n").encode())
        check(rc == 2 and expected in out, "%s: %d %r" % (os.path.basename(key), rc, out))
        check(open(doc, "rb").read() == before, "the file is kept: " + key)
        check(not any(".signed" in f for f in os.listdir(os.path.dirname(doc))), "no signed copy: " + key)
    # A key refused once is refused for the whole run: one message, not one per file.
    second = os.path.join(tmp, "plain", "200.00.xml")
    shutil.copy(plain, second)
    for key, pwfile, text in ((untrusted, pw, "Не удалось подписать XML"), (good, wrong, "LoadKeyStore()")):
        rc, out = cli("xml", "sign", plain, second, "--key-file", key, "--password-file", pwfile)
        check(rc == 2 and out.count(text) == 1, "one message for two files: %d %r" % (rc, out))
    os.remove(second)
    ec_rc, ec_out = cli("xml", "sign", plain, "--key-file", ec, "--password-file", pw)
    check("не поддерживается" in ec_out, "an EC key is named unsupported: " + ec_out)

    # A good key from standard input: the copy of a file with a comment and an entity verifies.
    rc, out = cli("xml", "sign", plain, "--key-file", good, "--password-file", "-", stdin=(PASSWORD + "\r\n").encode())
    copy = os.path.join(tmp, "plain", "100.signed.00.xml")
    check(rc == 0 and out.strip() == copy, "xml sign: %d %r" % (rc, out))
    rc_x, _, err = run("xmlsec1", "--verify", "--trusted-pem", f"{keys}/TestCA.crt", copy)
    check(rc_x == 0, "xmlsec1 accepts xml sign's copy: " + err[-300:])

finish()
