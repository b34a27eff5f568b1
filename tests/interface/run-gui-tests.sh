#!/usr/bin/env bash
# Runs a GUI test program on a virtual display of its own with a private session bus:
# run-gui-tests.sh PROGRAM [gtest arguments]
set -euo pipefail
if [ -z "${HARBELL_GUI_TEST_INNER:-}" ]; then
  export HARBELL_GUI_TEST_INNER=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$0" "$@"
fi
exec "$@"
