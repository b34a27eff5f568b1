#!/usr/bin/env bash
# Builds the Debian package harbell_<version>_<arch>.deb from the build in build/ (or
# $HARBELL_BUILD_DIR), building what is out of date first, and leaves it in the build
# folder, or in the folder given as the argument. Prints the package's path.
# Install it with: sudo apt install ./build/harbell_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
out="$(mkdir -p "${1:-$build}" && cd "${1:-$build}" && pwd)"
if [ "${HARBELL_PACKAGE_NO_BUILD:-}" != 1 ]; then
  "$root/scripts/build.sh" >/dev/null
fi
# CPack stages the install in a work folder of its own below the output folder, so two
# packages made at once into different folders do not meet.
work="$(mktemp -d "$out/.package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb="$(find "$work" -maxdepth 1 -name 'harbell_*.deb' -print -quit)"
[ -n "$deb" ] || { echo "package.sh: cpack made no package" >&2; cat "$work/cpack.log" >&2; exit 1; }
mv -f "$deb" "$out/"
echo "$out/$(basename "$deb")"
