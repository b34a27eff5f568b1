#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test in two builds: the release build
# (build/, the one the driver and the benchmarks use) and a build with AddressSanitizer,
# UBSan and the link-time one-definition-rule check (build-asan/). GUI tests run under a
# virtual display. Arguments go to both ctest runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
asan_build="${HARBELL_ASAN_BUILD_DIR:-$build-asan}"
jobs="${HARBELL_JOBS:-$(nproc)}"
# One test more than cores: the window tests and the tests that wait on a child program
# leave a core idle much of their time.
test_jobs="${HARBELL_TEST_JOBS:-$((jobs + 1))}"
"$root/scripts/deps.sh"

run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$1" --output-on-failure -j "$test_jobs" "${@:2}"
  else
    ctest --test-dir "$1" --output-on-failure -j "$test_jobs" "${@:2}"
  fi
}

HARBELL_BUILD_DIR="$build" HARBELL_SANITIZE=OFF "$root/scripts/build.sh"
run_ctest "$build" "$@"

HARBELL_BUILD_DIR="$asan_build" HARBELL_SANITIZE=ON "$root/scripts/build.sh"
# Every finding ends the program with a report, leaks at exit included. Allocations the
# leak checker cannot follow are named where they arise (__lsan_default_suppressions in
# the test main and the driver).
export ASAN_OPTIONS="detect_odr_violation=2:detect_leaks=1:abort_on_error=1:strict_init_order=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
run_ctest "$asan_build" "$@"
