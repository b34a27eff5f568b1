#!/usr/bin/env bash
# Installs what is missing, builds and starts Harbell.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
exec "${HARBELL_BUILD_DIR:-$root/build}/Harbell" "$@"
