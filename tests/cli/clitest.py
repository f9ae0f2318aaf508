"""What the formia-cli test scripts share: the program folder they are run with, the failures
they collect, formia-cli run and its output read as text, and the exit code at the end.
Every script runs as `python3 SCRIPT DIST`, so this module beside them is importable."""
import os
import resource
import shutil
import signal
import subprocess
import sys

DIST = sys.argv[1]
CLI = os.path.join(DIST, "formia-cli")
FAILURES = []


def check(cond, what):
    """A failed condition is printed at once and counted."""
    if not cond:
        FAILURES.append(what)
        print("FAIL:", what)


def formia(*args, program=CLI, stdin=None):
    """formia-cli with `args`: the exit code, stdout and stderr (as UTF-8 text)."""
    r = subprocess.run([program, *args], capture_output=True, input=stdin)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


def expect(root, *args, rc=0):
    """The formia-cli of the program folder `root` (a copy of DIST) with --seed 5: its stdout;
    another exit code than `rc` is a failure. Line ends read as in text mode."""
    code, out, err = formia("--seed", "5", *args, program=os.path.join(root, "formia-cli"))
    check(code == rc, f"{args}: exit {code} ({out.strip()} {err.strip()})")
    return out.replace("\r\n", "\n").replace("\r", "\n")


def file_size_limit(limit, ignore=True):
    """A child (preexec_fn) whose files cannot grow past `limit` bytes, as on a full disk:
    writes fail. ignore=False leaves SIGXFSZ at its default, as a shell with a limit does: then
    the program itself must ignore it."""
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore else signal.SIG_DFL)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def dist_copy(tmp):
    """A copy of the program folder in `tmp`, for commands that write into it."""
    root = os.path.join(tmp, "dist")
    shutil.copytree(DIST, root, symlinks=True)
    return root


def read(path):
    with open(path, "rb") as f:
        return f.read()


def finish():
    """Exits 1 when a check failed, else says ok."""
    if FAILURES:
        print("FAILURES: %d" % len(FAILURES))
        sys.exit(1)
    print("ok")
    sys.exit(0)
