#!/usr/bin/env bash
# Builds Harbell with Release flags into its own build folder, then runs the
# benchmark suite (bench/bench.py) and prints its table. See bench/README.md.
#   bench/run.sh [--no-build] [--scale S[,S...]] [--runs N] [--mutate N] [--keep] ...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build-release}"
do_build=1
args=()
for a in "$@"; do
  case "$a" in
    --no-build) do_build=0 ;;
    -h|--help) do_build=0; args+=("$a") ;;
    *) args+=("$a") ;;
  esac
done

if [ "$do_build" = 1 ]; then
  mkdir -p "$build"
  buildlog="$build/bench-build.log"
  echo "[bench] building into $build (log: $buildlog)" >&2
  if ! CMAKE_BUILD_TYPE=Release HARBELL_BUILD_DIR="$build" "$root/scripts/build.sh" >"$buildlog" 2>&1; then
    # A broken part elsewhere in the tree should not stop the driver from being measured.
    echo "[bench] the full build failed; building the driver alone" >&2
    tail -n 5 "$buildlog" >&2 || true
    if ! cmake --build "$build" -j "${HARBELL_JOBS:-$(nproc)}" --target harbell-bench >>"$buildlog" 2>&1; then
      if [ -x "$build/bench/harbell-bench" ]; then
        echo "[bench] the driver did not build; measuring its previous build" >&2
      else
        echo "[bench] the driver did not build; its rows will say n/a" >&2
      fi
    fi
  fi
fi

# The backup tools compared in the "peers" rows come from the distribution's packages.
missing=()
command -v restic >/dev/null 2>&1 || missing+=(restic)
command -v borg >/dev/null 2>&1 || missing+=(borgbackup)
if [ "${#missing[@]}" -gt 0 ] && command -v apt-get >/dev/null 2>&1; then
  sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo -n)
  echo "[bench] installing ${missing[*]}" >&2
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}" >/dev/null 2>&1; then
    echo "[bench] could not install ${missing[*]}; their rows will say n/a" >&2
  fi
fi

exec /usr/bin/python3 "$root/bench/bench.py" --driver "$build/bench/harbell-bench" ${args[@]+"${args[@]}"}
