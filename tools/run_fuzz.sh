#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz/ (tools/build_fuzz.sh) for SECONDS each, JOBS at a time,
# each with its own corpus in build-fuzz/corpus/<target>/, and prints one line per target.
# Usage: tools/run_fuzz.sh [SECONDS] [JOBS]   (default 600 and 4). Exits non-zero on a finding.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
jobs="${2:-4}"
mkdir -p build-fuzz/corpus build-fuzz/logs
targets=$(ls build-fuzz/fuzz/ | grep '_fuzz$')
run() {
  local t="$1"
  mkdir -p "build-fuzz/corpus/$t"
  build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/logs/$t-" "build-fuzz/corpus/$t" >"build-fuzz/logs/$t.log" 2>&1
  local rc=$?
  echo "$t: exit $rc, $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "build-fuzz/logs/$t.log" | tail -n 1)"
  return $rc
}
export -f run
export seconds
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run {}'
