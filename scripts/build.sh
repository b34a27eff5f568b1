#!/usr/bin/env bash
# Configures and builds Harbell into build/ (or $HARBELL_BUILD_DIR): every target, or only
# the targets named as arguments. HARBELL_SANITIZE=ON builds with AddressSanitizer, UBSan
# and the one-definition-rule check. A new build folder uses Ninja where it is installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
jobs="${HARBELL_JOBS:-$(nproc)}"
# The compiler cache is shared by every clone: paths below the clone are hashed relative
# to it, and the objects name their sources relative to it too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" \
      -DHARBELL_SANITIZE="${HARBELL_SANITIZE:-OFF}" >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$build" -j "$jobs" "${targets[@]}"
