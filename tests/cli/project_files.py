#!/usr/bin/env python3
"""formia-cli project new/add/remove/forms/dump on a small catalogue written through the codec."""
import os
import subprocess
import tempfile

from clitest import CLI, check, file_size_limit, finish


def cli(root, *args, env=None, stdin=None, preexec=None):
    e = dict(os.environ)
    e.pop("FORMIA_TEST_KILL_DURING_SAVE", None)
    if env:
        e.update(env)
    return subprocess.run([CLI, "--root", root, "--year", "2020", "--today", "2021-05-17", "--seed", "1", *args],
                          input=stdin, capture_output=True, env=e, preexec_fn=preexec)


def encode(root, rel, kind, lines, form=None):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    body = "".join(l + "\r\n" for l in lines).encode("cp1251")
    extra = ["--form", str(form)] if form else []
    r = cli(root, "codec", "encode", path, "--as", kind, *extra, stdin=body)
    assert r.returncode == 0, r.stderr


def field(pril, strn, bs, kom, tag=0, dopkey=""):
    # prilN|DopKey|Page|StrN|BS|Label|MX|MY|Kom|KX|KY|Len|Dec|Razr|Vyr|Proc|TAG
    return "|".join([str(pril), dopkey, "1", strn, bs, "", "0", "0", kom, "10", "10", "20", "0", "", "", "", str(tag)])


def make_root(root):
    encode(root, "Data/Forms/2020/Groups.dat", "groups", ["1|Декларации|"])
    encode(root, "Data/Forms/2020/Decs.dat", "decs",
           ["1|100|0|16777215|12632256|2|0|100 Тестовая декларация||0|0",
            "1|200|0|16777215|12632256|1|0|200 Вторая||0|0"])
    for n, prils in ((100, ["0|1|0|0|||||Главная", "1|1|0|0|||||Приложение"]), (200, ["0|1|0|0|||||Главная"])):
        folder = "Data/Forms/2020/%d/" % n
        encode(root, folder + "Prils.dat", "prils", prils)
        encode(root, folder + "Dops.dat", "dops", [])
        encode(root, folder + "Fields.dat", "fields",
               [field(0, "001", "A", "N"), field(0, "", "", "T", 801), field(1, "010", "A", "N")], form=n)
        encode(root, folder + "DFields.dat", "dfields", [], form=n)
    face = ["+", "Альфа", "1", "600400012345", "ТОО Альфа"] + [""] * 20
    with open(os.path.join(root, "Data", "Faces.dat"), "wb") as f:
        f.write(("|".join(face) + "\r\n").encode("utf-8"))


def lines(r):
    return [l for l in r.stdout.decode("utf-8").split("\n") if l]


with tempfile.TemporaryDirectory() as root:
    make_root(root)
    p = os.path.join(root, "Save", "P.tax6")

    r = cli(root, "project", "new", p, "--add", "100")
    check(r.returncode == 0 and os.path.exists(p), "new: %r %r" % (r.stdout, r.stderr))
    r = cli(root, "project", "forms", p)
    check(lines(r) == ["100.00\t0\t0\t0\t0", "100.01\t0\t0\t0\t0"], "forms: %r" % lines(r))

    r = cli(root, "project", "dump", p)
    out = lines(r)
    check("header\tyear\t2020" in out, "dump year: %r" % out)
    check("version\t100\t0" in out, "dump version")
    check("v\t0\t100.00.t801_1=600400012345@" in out, "dump requisite: %r" % out)
    check("tree\t0\t0\t0\t100 Тестовая декларация" in out, "dump tree")

    # Adding twice adds nothing; an unknown declaration is a data error.
    r = cli(root, "project", "add", p, "100")
    check(r.returncode == 0 and len(lines(cli(root, "project", "forms", p))) == 2, "add twice")
    r = cli(root, "project", "add", p, "999")
    check(r.returncode == 2, "add unknown: %d" % r.returncode)

    # --out leaves the original; --no-save writes nothing.
    p2 = os.path.join(root, "Save", "P2.tax6")
    r = cli(root, "project", "add", p, "200", "--out", p2)
    check(r.returncode == 0 and len(lines(cli(root, "project", "forms", p2))) == 3, "add --out")
    check(len(lines(cli(root, "project", "forms", p))) == 2, "original kept")
    before = open(p, "rb").read()
    cli(root, "project", "add", p, "200", "--no-save")
    check(open(p, "rb").read() == before, "--no-save")

    # A killed save leaves the previous file.
    r = cli(root, "project", "add", p, "200", env={"FORMIA_TEST_KILL_DURING_SAVE": "1"})
    check(r.returncode == -9, "killed: %d" % r.returncode)
    check(open(p, "rb").read() == before, "killed save kept the old file")
    # The lock of the killed process stays behind until the next command takes it over.
    check(sorted(os.listdir(os.path.dirname(p))) == ["P.tax6", "P.tax6.lock", "P2.tax6"],
          "no leftovers: %r" % os.listdir(os.path.dirname(p)))

    # Two commands on one project at once: the second waits for the first, both changes stay.
    for round in range(5):
        a = subprocess.Popen([CLI, "--root", root, "--year", "2020", "project", "set", p2, "100.00.001_A=%d" % (10 + round)])
        b = subprocess.Popen([CLI, "--root", root, "--year", "2020", "project", "add", p2, "200"])
        check(a.wait() == 0 and b.wait() == 0, "concurrent commands exit 0")
        got = lines(cli(root, "project", "get", p2, "100.00.001_A"))
        check(got == ["100.00.001_A\t\t%d" % (10 + round)], "concurrent set kept: %r" % got)

    # A write that fails half way (no room) fails the command and keeps the old file.
    r = cli(root, "project", "add", p, "200", preexec=file_size_limit(len(before) // 2))
    check(r.returncode == 2, "full disk: exit %d" % r.returncode)
    check(open(p, "rb").read() == before, "full disk kept the old file")
    check("File too large" in (r.stdout + r.stderr).decode("utf-8"), "full disk names the reason: %r" % r.stdout)
    check(sorted(os.listdir(os.path.dirname(p))) == ["P.tax6", "P2.tax6"], "no leftovers after a failed write")

    # A command that fails writes nothing, not even the part that worked.
    r = cli(root, "project", "set", p, "100.00.001_A=5", "999.00.001_=1")
    check(r.returncode == 2, "failed set: exit %d" % r.returncode)
    check(open(p, "rb").read() == before, "a failed set keeps the file")

    # Control characters in a value reach the output escaped, never raw.
    r = cli(root, "project", "set", p2, "--raw", "100.00.001_A=1\x1b[2J\x7f2")
    check(r.returncode == 0, "raw set: %r" % r.stderr)
    out = cli(root, "project", "get", p2, "100.00.001_A").stdout
    check(out == b"100.00.001_A\t\t1\\x1B[2J\\x7F2\n", "escaped control characters: %r" % out)

    # The taxpayer's earlier quarters survive a new project of the same taxpayer, and a save of a
    # project merges into what the store holds.
    sq = os.path.join(root, "Data", "SqData", "600400012345.dat")
    os.makedirs(os.path.dirname(sq), exist_ok=True)
    r = cli(root, "codec", "encode", sq, "--as", "sq", stdin="2019|4|100.00.001A|77|\r\n".encode("cp1251"))
    check(r.returncode == 0, "store written: %r" % r.stderr)
    r = cli(root, "project", "new", os.path.join(root, "Save", "N.tax6"), "--add", "100")
    check(r.returncode == 0, "new: %r" % r.stderr)
    r = cli(root, "project", "set", p, "100.00.001_A=5")
    check(r.returncode == 0, "set: %r" % r.stderr)
    store = lines(cli(root, "sq", "list"))
    check(any("2019\t4\t100.00.001A\t77" in l for l in store), "the store keeps its records: %r" % store)

    # A project loaded with forms the catalogue no longer has is not saved over its own file.
    decs = ["1|100|0|16777215|12632256|2|0|100 Тестовая декларация||0|0",
            "1|200|0|16777215|12632256|1|0|200 Вторая||0|0"]
    encode(root, "Data/Forms/2020/Decs.dat", "decs", decs[:1])
    p4 = os.path.join(root, "Save", "P4.tax6")
    kept = open(p2, "rb").read()
    with open(p4, "wb") as f:
        f.write(kept)
    r = cli(root, "project", "set", p4, "100.00.001_A=9")
    check(r.returncode == 2 and open(p4, "rb").read() == kept, "left-out forms: refused %d" % r.returncode)
    p3 = os.path.join(root, "Save", "P3.tax6")
    r = cli(root, "project", "set", p4, "100.00.001_A=9", "--out", p3)
    check(r.returncode == 0 and open(p4, "rb").read() == kept, "left-out forms: --out")
    r = cli(root, "project", "recalc", p4, "--force")
    check(r.returncode == 0, "left-out forms: --force %d" % r.returncode)
    encode(root, "Data/Forms/2020/Decs.dat", "decs", decs)

    # Removal asks; --no keeps the declaration.
    r = cli(root, "--no", "project", "remove", p2, "200")
    check(len(lines(cli(root, "project", "forms", p2))) == 3, "remove --no")
    r = cli(root, "project", "remove", p2, "200")
    check(r.returncode == 0 and len(lines(cli(root, "project", "forms", p2))) == 2, "remove: %r" % r.stdout)
    r = cli(root, "project", "remove", p2, "200")
    check(r.returncode == 2, "remove absent")

    # Damaged and missing files.
    bad = os.path.join(root, "bad.tax6")
    with open(bad, "wb") as f:
        f.write(b"PK\x03\x04 not really")
    r = cli(root, "project", "forms", bad)
    check(r.returncode == 2 and "bad.tax6" in r.stdout.decode("utf-8"), "damaged: %r" % r.stdout)
    r = cli(root, "project", "forms", os.path.join(root, "none.tax6"))
    check(r.returncode == 2, "missing")
    folder = os.path.join(root, "folder.tax6")
    os.mkdir(folder)
    r = cli(root, "project", "forms", folder)
    check(r.returncode == 2 and "папка" in r.stdout.decode("utf-8"), "a folder is named as one: %r" % r.stdout)

finish()
