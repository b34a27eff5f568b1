#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (GUI tests under a virtual display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
cd "$build"
jobs="${HARBELL_JOBS:-$(nproc)}"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j "$jobs" "$@"
fi
exec ctest --output-on-failure -j "$jobs" "$@"
