#!/usr/bin/env bash
# Installs what is missing, builds the program and the helpers it runs, and starts Harbell.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
# The forwarder, the file-manager module and its registrar, and the uninstaller; the
# report assets, fonts and logo come with the program. Tests are built by scripts/test.sh.
"$root/scripts/build.sh" Harbell hbHelper hbShellExt_64 hbregsvr HbUninstall
exec "${HARBELL_BUILD_DIR:-$root/build}/Harbell" "$@"
