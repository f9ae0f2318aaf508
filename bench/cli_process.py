#!/usr/bin/env python3
"""Times formia-cli as a whole process on the benchmark's big project.

The form set of bench/engine_bench (5,000 definitions in chains and fan-outs and an additional
form with a table of 6 columns) is written into a fresh program folder by
`engine_bench --write-forms`; the project is then made and filled with formia-cli itself, and
`project recalc`, `project get` and `project set` are timed as processes (wall time and peak
resident memory, the median of several runs). The same workbook in HyperFormula, as a one-shot
Node.js process, is timed beside it when bench/hyperformula is installed.

    python3 bench/cli_process.py [BUILD_DIR] [--lines N] [--runs N]
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def measure(label, cmd, runs, prepare=None):
    times, peaks = [], []
    for _ in range(runs):
        if prepare:
            prepare()
        # ru_maxrss of RUSAGE_CHILDREN is the largest child so far: run each measured command
        # in a fresh helper so the figure is its own.
        out = subprocess.run(
            [sys.executable, "-c",
             "import resource,subprocess,sys,time;"
             "t=time.perf_counter();"
             "r=subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL);"
             "t=time.perf_counter()-t;"
             "print(r.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, t)"] + cmd,
            capture_output=True, text=True)
        code, peak, elapsed = out.stdout.split()
        elapsed = float(elapsed)
        if code != "0":
            sys.exit(f"{label}: exit {code}")
        times.append(elapsed)
        peaks.append(int(peak))
    t = statistics.median(times)
    m = max(peaks) / 1024
    print(f"{label:<34} {t * 1000:8.1f} ms  {m:6.1f} MiB peak")
    return t, m


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--lines", type=int, default=10000)
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    bench = os.path.join(build, "bench", "engine_bench")
    cli_bin = os.path.join(build, "dist", "formia-cli")
    for f in (bench, cli_bin):
        if not os.path.exists(f):
            sys.exit(f"missing {f}: cmake --build {build} --target engine_bench formia-cli")

    work = tempfile.mkdtemp(prefix="formia-cli-bench-")
    try:
        root = os.path.join(work, "root")
        subprocess.run([bench, "--write-forms", root], check=True,
                       env=dict(os.environ, FORMIA_BENCH_LINES=str(args.lines)))
        project = os.path.join(work, "P.tax6")

        def cli(*a):
            return [cli_bin, "--root", root, "--year", "2026", *a]

        subprocess.run(cli("project", "new", project, "--add", "500"), check=True, stdout=subprocess.DEVNULL)
        # The table's inputs and the chain roots, typed with calculation off, then one recalculation.
        values = []
        for line in range(1, args.lines + 1):
            values.append(f"d500.00.900g_A@{line}={line % 97 + 1}")
            values.append(f"d500.00.900g_B@{line}={line % 13},5")
        for g in range(100):
            values.append(f"500.00.{g * 8 + 1:03d}_={g + 7}")
        start = time.perf_counter()
        subprocess.run(cli("--no-autocalc", "project", "set", project, *values), check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(cli("project", "recalc", project), check=True, stdout=subprocess.DEVNULL)
        print(f"project made: {args.lines} table lines, {os.path.getsize(project) / 1024:.0f} KiB "
              f"({time.perf_counter() - start:.1f} s)")
        copy = os.path.join(work, "Q.tax6")

        def fresh():
            shutil.copyfile(project, copy)

        print(f"median of {args.runs} runs; load average {os.getloadavg()[0]:.2f}")
        measure("project recalc (load+recalc+save)", cli("project", "recalc", copy), args.runs, fresh)
        measure("project recalc --no-save", cli("project", "recalc", copy, "--no-save"), args.runs, fresh)
        measure("project get (one cell)", cli("project", "get", copy, "500.00.008_G"), args.runs, fresh)
        measure("project set (one input)", cli("project", "set", copy, "500.00.001_=1234"), args.runs, fresh)
        measure("project set (one table entry)", cli("project", "set", copy, "d500.00.900g_A@5000=42"),
                args.runs, fresh)
        hf = os.path.join(HERE, "hyperformula")
        if shutil.which("node") and os.path.isdir(os.path.join(hf, "node_modules", "hyperformula")):
            measure("HyperFormula one-shot node process", ["node", os.path.join(hf, "recalc.js"), "100",
                                                           str(args.lines)], args.runs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
