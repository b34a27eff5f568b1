#!/usr/bin/env bash
# Developer tool: builds Harbell, makes a demo data folder in a temp folder (jobs with
# real full, differential, incremental and mirror backups, tests and a failed run, all
# made through the engine driver build/bench/harbell-bench), starts Harbell on it under
# Xvfb with a tray host, and saves a PNG of the main window on every page into
# build/screenshots/ (or $HARBELL_SCREENSHOT_DIR). HARBELL_SCREENSHOT_LANGUAGE=88 (German; 79
# French, 109 Italian, 159 Russian) takes them in that interface language.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
out="${HARBELL_SCREENSHOT_DIR:-$build/screenshots}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

demo="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$demo"
}
trap cleanup EXIT

bench="$build/bench/harbell-bench"
data="$demo/home"
run() { "$bench" "$@" --data "$data" >/dev/null; }

# Family Photos: a full backup, then an incremental and a differential after changes.
mkdir -p "$demo/photos/2024" "$demo/documents/letters" "$demo/music" "$demo/dest"
for i in 1 2 3 4 5; do head -c $((40000 * i)) /dev/urandom > "$demo/photos/2024/IMG_10$i.jpg"; done
printf 'Dear Ann,\nthank you.\n' > "$demo/documents/letters/ann.txt"
printf 'Budget 2024\n' > "$demo/documents/budget.txt"
head -c 300000 /dev/urandom > "$demo/music/track01.ogg"
run backup --job "Family Photos" --source "$demo/photos" --dest "$demo/dest" --kind full
sleep 1
head -c 70000 /dev/urandom > "$demo/photos/2024/IMG_106.jpg"
run backup --job "Family Photos" --source "$demo/photos" --dest "$demo/dest" --kind incremental
sleep 1
printf 'edited' >> "$demo/photos/2024/IMG_101.jpg"
run backup --job "Family Photos" --source "$demo/photos" --dest "$demo/dest" --kind differential
full="$(ls "$demo/dest/Harbell/Family Photos/"_f*.zip | head -n 1)"
run test --job "Family Photos" --archive "$full"
# Documents: full and mirror backups.
run backup --job "Documents" --source "$demo/documents" --dest "$demo/dest" --kind full
run backup --job "Documents" --source "$demo/documents" --dest "$demo/dest" --kind mirror
# Music: a failed run (its source is gone by then) after a good one.
run backup --job "Music" --source "$demo/music" --dest "$demo/dest" --kind full
mv "$demo/music" "$demo/music-moved"
"$bench" backup --job "Music" --data "$data" --kind full >/dev/null || true

mkdir -p "$data/tmp"
display=":$((90 + RANDOM % 400))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY="$display" trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
pids+=($!)
sleep 1

rm -rf "$out"
env HOME="$data" XDG_DATA_HOME="$data/data" XDG_CONFIG_HOME="$data/config" XDG_CACHE_HOME="$data/cache" \
    TMPDIR="$data/tmp" DISPLAY="$display" \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 \
    dbus-run-session -- "$build/tools/harbell-screenshots" "$out"
echo "Screenshots in $out"
