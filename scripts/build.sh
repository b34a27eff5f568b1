#!/usr/bin/env bash
# Configures and builds Harbell into build/ (or $HARBELL_BUILD_DIR). HARBELL_SANITIZE=ON
# builds with AddressSanitizer, UBSan and the link-time one-definition-rule check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
jobs="${HARBELL_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
      -DHARBELL_SANITIZE="${HARBELL_SANITIZE:-OFF}" -DHARBELL_LTO_JOBS="$jobs" >/dev/null
cmake --build "$build" -j "$jobs"
