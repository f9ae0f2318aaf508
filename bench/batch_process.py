#!/usr/bin/env python3
"""Times `formia-cli batch recalc` over N copies of the demo projects against one `project recalc`
process per project.

The program folder of the build is copied (the earlier-quarter store is written beside the
forms), N copies of the demo 910 project are made in a folder, then timed in one run each:
`batch recalc --jobs 1`, `batch recalc --jobs 2`, and N `project recalc` processes one after the
other and two at a time. The peak resident memory of the batch is measured at N/10 and at N
projects: it should not grow with their number.

    python3 bench/batch_process.py [BUILD_DIR] [--projects N]
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(cmd):
    """Wall time and peak resident memory (MiB) of one command, run in a fresh helper so that
    the figure is its own."""
    out = subprocess.run(
        [sys.executable, "-c",
         "import resource,subprocess,sys,time;"
         "t=time.perf_counter();"
         "r=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);"
         "t=time.perf_counter()-t;"
         "print(r.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, t)"] + cmd,
        capture_output=True, text=True, check=True)
    code, peak, elapsed = out.stdout.split()
    if code != "0":
        sys.exit(f"{cmd[:4]}: exit {code}")
    return float(elapsed), int(peak) / 1024


def make_projects(demo, folder, count):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        shutil.copy(demo, os.path.join(folder, f"client {i:04d}.tax6"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--projects", type=int, default=1000)
    args = ap.parse_args()
    n = args.projects
    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "dist")
        shutil.copytree(os.path.join(os.path.abspath(args.build), "dist"), root, symlinks=True)
        cli = [os.path.join(root, "formia-cli"), "--root", root, "--year", "2026", "--today", "2026-07-20"]
        demo = os.path.join(root, "Save", "Демо 910 2026.tax6")
        many = os.path.join(tmp, "many")
        few = os.path.join(tmp, "few")
        make_projects(demo, many, n)
        make_projects(demo, few, max(1, n // 10))

        print(f"{n} copies of the demo 910 project, {os.cpu_count()} cores")
        results = {}
        for jobs in (1, 2):
            t, m = timed(cli + ["batch", "recalc", many, "--jobs", str(jobs)])
            results[jobs] = t
            print(f"batch recalc --jobs {jobs:<3} {t:8.2f} s  {n / t:7.1f} projects/s  {m:6.1f} MiB peak")
        _, m_few = timed(cli + ["batch", "recalc", few, "--jobs", "2"])
        _, m_many = timed(cli + ["batch", "recalc", many, "--jobs", "2"])
        print(f"batch peak memory: {m_few:.1f} MiB at {max(1, n // 10)} projects, {m_many:.1f} MiB at {n}")

        files = sorted(os.path.join(many, f) for f in os.listdir(many))

        def one(path):
            subprocess.run(cli + ["project", "recalc", path], stdout=subprocess.DEVNULL, check=True)

        start = time.perf_counter()
        for f in files:
            one(f)
        serial = time.perf_counter() - start
        print(f"{n} project recalc processes  {serial:8.2f} s  {n / serial:7.1f} projects/s")
        start = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            list(pool.map(one, files))
        parallel = time.perf_counter() - start
        print(f"  two at a time               {parallel:8.2f} s  {n / parallel:7.1f} projects/s")
        best = min(results.values())
        print(f"batch (best) against the processes one at a time: {serial / best:.1f}x, "
              f"two at a time: {parallel / best:.1f}x")


if __name__ == "__main__":
    main()
