#!/usr/bin/env bash
# Configures and builds Harbell into build/ (or $HARBELL_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
jobs="${HARBELL_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j "$jobs"
