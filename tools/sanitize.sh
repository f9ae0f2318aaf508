#!/usr/bin/env bash
# The core under the sanitizers, each in a Debug build of its own beside build/:
#   thread   ThreadSanitizer on the tests that run projects in threads at once over one shared
#            catalogue: two projects in two threads, and a batch on four (build-tsan/);
#   address  AddressSanitizer with UndefinedBehaviorSanitizer on every core test program, the
#            window tests and the formia-cli scripts left out (build-asan/).
# Usage: tools/sanitize.sh [thread|address|all]   (default all). Exits non-zero on any report.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/formia-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export QT_QPA_PLATFORM=offscreen
what="${1:-all}"
jobs="$(nproc)"

configure() { # dir sanitizer
  if [ ! -f "$1/build.ninja" ]; then
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFORMIA_SANITIZE="$2" >/dev/null
  fi
}

if [ "$what" = thread ] || [ "$what" = all ]; then
  configure build-tsan thread
  # The demo forms are compiled by the (sanitized) tools of this build into its tests' folder;
  # what those runs of the tools and formia-cli report does not fail the build: this run looks
  # at the tests below.
  TSAN_OPTIONS="exitcode=0 report_bugs=0" cmake --build build-tsan -j "$jobs" --target test_demo test_dist
  # The batch over fewer projects than its usual 500: the sanitizer is many times slower.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tools/tsan.supp" FORMIA_BATCH_PROJECTS=60 \
    build-tsan/tests/test_demo --gtest_filter='TwoProjects.*:Batch*'
fi

if [ "$what" = address ] || [ "$what" = all ]; then
  configure build-asan address
  programs=(test_common test_settings test_catalogue test_taxpayers test_engine test_project test_check test_print
            test_reference test_demo)
  # Leaks of the process-wide objects at exit are not what this run looks for, in the tests nor
  # in the build's own runs of formia-cli and the tools.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1"
  # The batch test over fewer projects than its usual 500, as under the thread sanitizer.
  export FORMIA_BATCH_PROJECTS=100
  cmake --build build-asan -j "$jobs" --target "${programs[@]}" test_dist
  for p in "${programs[@]}"; do
    echo "== $p"
    "build-asan/tests/$p" --gtest_brief=1
  done
fi
