#!/usr/bin/env bash
# Developer tool: builds Harbell, makes a demo data folder in a temp folder (jobs with
# real full, differential, incremental and mirror backups, tests and a failed run, all
# made through the engine driver build/bench/harbell-bench), starts Harbell on it under
# Xvfb with a tray host, and saves a PNG of the main window on every page into
# build/screenshots/ (or $HARBELL_SCREENSHOT_DIR), then takes every picture again on a
# 1366x768 screen into its 1366x768/ folder. Fails when the toolkit reports a critical
# error or a warning about a widget (controls given less room than they need).
# Then it takes them all again in German into german/ (both sizes).
# HARBELL_SCREENSHOT_LANGUAGE=88 (German; 79 French, 109 Italian, 159 Russian) takes them
# in that interface language only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${HARBELL_BUILD_DIR:-$root/build}"
out="${HARBELL_SCREENSHOT_DIR:-$build/screenshots}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" harbell-screenshots harbell-bench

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
# Music: a good full backup, then an incremental that fails (its source is gone by then),
# so the history's full and the failure's notification tell one story.
run backup --job "Music" --source "$demo/music" --dest "$demo/dest" --kind full
mv "$demo/music" "$demo/music-moved"
"$bench" backup --job "Music" --data "$data" --kind incremental >/dev/null || true
# What each job holds, as its user ticks it in the editor: 0 Images, 1 Audio, 3 Documents.
kind() {
  find "$data" -name "$1.harbelljob" -exec sed -i "s|<JobDataType option=\"[0-9]*\"/>|<JobDataType option=\"$2\"/>|" {} +
}
kind "Family Photos" 0
kind "Documents" 3
kind "Music" 1

# The language's system locale (dates, month and day names, the toolkit's own buttons):
# compiled into the build folder when the system lacks it.
locale_env=()
case "${HARBELL_SCREENSHOT_LANGUAGE:-}" in
  88) locale_name=de_DE ;;
  79) locale_name=fr_FR ;;
  109) locale_name=it_IT ;;
  159) locale_name=ru_RU ;;
  *) locale_name="" ;;
esac
if [ -n "$locale_name" ] && ! locale -a 2>/dev/null | grep -qix "$locale_name.utf-\?8"; then
  locales="$build/system-locales"
  mkdir -p "$locales"
  [ -d "$locales/$locale_name.UTF-8" ] || localedef -i "$locale_name" -f UTF-8 "$locales/$locale_name.UTF-8" || true
  locale_env=("LOCPATH=$locales")
fi

mkdir -p "$data/tmp"
rm -rf "$out"
mkdir -p "$out"
problems=0

# shoot WIDTHxHEIGHT FOLDER: every picture on a virtual screen of that size. The program
# runs on a copy of the demo data, so both runs start from the same state.
shoot() {
  local screen="$1" folder="$2"
  local display=":$((90 + RANDOM % 400))"
  while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=":$((90 + RANDOM % 400))"; done
  Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  pids+=($xvfb)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  DISPLAY="$display" trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
  local tray=$!
  pids+=($tray)
  sleep 1
  local home="$demo/home-$screen"
  rm -rf "$home"
  cp -a "$data" "$home"
  local log="$out/toolkit-messages-$screen.txt"
  local status=0
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
      TMPDIR="$home/tmp" DISPLAY="$display" "${locale_env[@]}" \
      WEBKIT_DISABLE_COMPOSITING_MODE=1 \
      dbus-run-session -- "$build/tools/harbell-screenshots" "$folder" 2>"$log" || status=$?
  cat "$log" >&2
  kill "$tray" "$xvfb" 2>/dev/null || true
  wait "$tray" "$xvfb" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "Screenshots on $screen: some pictures could not be taken" >&2
    problems=$((problems + 1))
  fi
  # Controls given less room than they need, or other misuse of the toolkit's widgets.
  if grep -E 'Gtk-CRITICAL|Gtk-WARNING.*(alloc|gadget|owner|widget|size)' "$log" >&2; then
    echo "Screenshots on $screen: the toolkit reported the problems above" >&2
    problems=$((problems + 1))
  fi
}

shoot 1600x1000 "$out"
shoot 1366x768 "$out/1366x768"
echo "Screenshots in $out and $out/1366x768"
if [ -z "${HARBELL_SCREENSHOT_LANGUAGE:-}" ]; then
  HARBELL_SCREENSHOT_LANGUAGE=88 HARBELL_SCREENSHOT_DIR="$out/german" "$root/scripts/screenshots.sh" ||
    problems=$((problems + 1))
fi
[ "$problems" -eq 0 ]
