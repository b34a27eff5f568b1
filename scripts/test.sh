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
if [ "${CI:-}" = true ]; then
  # A machine of its own, used once: a compiler cache would only hold a third copy of
  # every object.
  export CCACHE_DISABLE=1
fi
mkdir -p "$build" "$asan_build"
echo "Free space: $(df -h --output=avail "$build" | tail -1 | tr -d ' ') for the builds," \
     "$(df -h --output=avail "${TMPDIR:-/tmp}" | tail -1 | tr -d ' ') for the tests' files."

run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1000x24" ctest --test-dir "$1" --output-on-failure -j "$test_jobs" "${@:2}"
  else
    ctest --test-dir "$1" --output-on-failure -j "$test_jobs" "${@:2}"
  fi
}

HARBELL_BUILD_DIR="$build" HARBELL_SANITIZE=OFF "$root/scripts/build.sh"

# The sanitized build compiles while the release tests run, on the time their waits (the
# window tests, child programs, the browser) leave idle. Its output follows theirs; a
# failed test run ends it.
asan_log="$(mktemp)"
set -m  # the build gets a process group of its own
HARBELL_BUILD_DIR="$asan_build" HARBELL_SANITIZE=ON "$root/scripts/build.sh" >"$asan_log" 2>&1 &
asan_pid=$!
set +m
trap 'kill -- "-$asan_pid" 2>/dev/null || true; rm -f "$asan_log"' EXIT
run_ctest "$build" "$@"
asan_status=0
wait "$asan_pid" || asan_status=$?
cat "$asan_log"
if [ "$asan_status" -ne 0 ]; then
  echo "The sanitized build failed (exit status $asan_status)." >&2
  df -h "$asan_build" "${TMPDIR:-/tmp}" >&2
  exit "$asan_status"
fi
if [ "${CI:-}" = true ]; then
  # Its programs are linked and nothing builds it again: the objects only fill the disk the
  # tests write on.
  find "$asan_build" -name '*.o' -delete
fi
# Every finding ends the program with a report, leaks at exit included. Allocations the
# leak checker cannot follow are named where they arise (__lsan_default_suppressions in
# the test main and the driver).
export ASAN_OPTIONS="detect_odr_violation=2:detect_leaks=1:abort_on_error=1:strict_init_order=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
run_ctest "$asan_build" "$@"
