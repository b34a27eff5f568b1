#!/usr/bin/env bash
# Builds the Debian package from this build and checks it as a user's machine would see it:
# lintian finds no error, the desktop entry, the metainfo and the man page are valid, the
# package holds every file the program needs, and the program unpacked into a temporary
# root finds its files there. As root with CI=true (a throw-away machine) it also installs
# the package, runs the program from PATH, finds the menu entry, removes the package and
# checks what the removal did and did not touch.
# Usage: package-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
tmp="$(mktemp -d)"
installed_here=0
made_folders=()
extension_link=""

cleanup() {
  if [ "$installed_here" = 1 ] && dpkg-query -W -f='${Status}' harbell 2>/dev/null | grep -q installed; then
    dpkg --purge harbell >/dev/null 2>&1 || true
  fi
  # A registration that a failed removal left behind.
  if [ -n "$extension_link" ] && [ "$(readlink "$extension_link" 2>/dev/null)" = /usr/libexec/harbell/hbShellExt_64.so ]; then
    rm -f "$extension_link"
  fi
  local i
  for ((i = ${#made_folders[@]} - 1; i >= 0; i--)); do
    rmdir "${made_folders[i]}" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The program runs with a home of its own and none of the build's variables, from /.
run_clean() {
  (cd / && env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$tmp/home" LANG=C.UTF-8 "$@")
}
mkdir -p "$tmp/home"

echo "== building the package"
deb="$(HARBELL_BUILD_DIR="$build" HARBELL_PACKAGE_NO_BUILD=1 "$src/scripts/package.sh" "$tmp/out")"
echo "$deb"

echo "== the package's files"
dpkg-deb -c "$deb" | tee "$tmp/contents.txt"
# Paths without the leading "./", and a link's target after " -> ".
awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); sub(/^\.\//, ""); print }' "$tmp/contents.txt" >"$tmp/files.txt"

echo "== lintian"
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.txt" 2>&1 || lintian_status=$?
cat "$tmp/lintian.txt"
if grep -q '^E: ' "$tmp/lintian.txt" || [ "$lintian_status" -ne 0 ]; then
  fail "lintian reports errors (exit status $lintian_status)"
fi

echo "== the control fields"
dpkg-deb -f "$deb" Package Version Architecture Depends | tee "$tmp/control.txt"
# dpkg-shlibdeps has named the libraries the programs and the module link with.
for library in libwxgtk3.2 libwxbase3.2 libnautilus-extension4 libcrypto++ libcurl4 libc6; do
  grep -q "^Depends:.*$library" "$tmp/control.txt" || fail "Depends does not name $library"
done
dpkg-deb -e "$deb" "$tmp/control"
grep -q 'HbUninstall' "$tmp/control/prerm" || fail "prerm does not run the uninstall helper"

expected=(
  "usr/bin/harbell -> ../libexec/harbell/Harbell"
  usr/libexec/harbell/Harbell
  usr/libexec/harbell/hbHelper
  usr/libexec/harbell/HbUninstall
  usr/libexec/harbell/hbregsvr
  usr/libexec/harbell/hbShellExt_64.so
  "usr/libexec/harbell/hbShellExt.so -> hbShellExt_64.so"
  usr/libexec/harbell/launch.hbl
  usr/share/locale/de/LC_MESSAGES/de_DE.mo
  usr/share/locale/fr/LC_MESSAGES/fr_FR.mo
  usr/share/locale/it/LC_MESSAGES/it_IT.mo
  usr/share/locale/ru/LC_MESSAGES/ru_RU.mo
  usr/share/harbell/guide/index.html
  usr/share/harbell/guide/guide.css
  usr/share/harbell/res/ChartNew.js
  usr/share/harbell/res/master.css
  usr/share/harbell/res/sorttable.js
  usr/share/harbell/res/format.js
  usr/share/harbell/res/shapesInChart.js
  usr/share/harbell/res/no_data.png
  usr/share/harbell/resources/ReportLogo.png
  "usr/share/harbell/resources/FTP Test Upload.zip"
  "usr/share/harbell/Fonts/DejaVuSerif.ttf -> ../../fonts/truetype/dejavu/DejaVuSerif.ttf"
  "usr/share/harbell/Fonts/DejaVuSerif-Italic.ttf -> ../../fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"
  usr/share/applications/harbell.desktop
  usr/share/metainfo/org.example.harbell.metainfo.xml
  usr/share/man/man1/harbell.1.gz
  usr/share/doc/harbell/copyright
  usr/share/doc/harbell/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/harbell.png")
done
for entry in "${expected[@]}"; do
  grep -qxF "$entry" "$tmp/files.txt" || fail "the package lacks $entry"
done
# Nothing of the build or source tree, and no test program, comes along.
if grep -E 'test_|CMakeFiles|\.a$|/build/' "$tmp/files.txt"; then
  fail "the package holds build files"
fi

echo "== unpacked into a temporary root"
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/harbell.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.harbell.metainfo.xml" \
  || fail "appstreamcli validate"
man_warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/harbell.1.gz" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the man page has warnings: $man_warnings"
for size in 16 48 256 512; do
  file -b "$root/usr/share/icons/hicolor/${size}x${size}/apps/harbell.png" | grep -q "PNG image data, $size x $size" \
    || fail "the ${size}x${size} icon is not a PNG of that size"
done

# The fonts are links into the font packages; below the temporary root they lead to the
# machine's own fonts, which the self-check needs.
mkdir -p "$root/usr/share/fonts/truetype/dejavu"
cp /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf \
  "$root/usr/share/fonts/truetype/dejavu/"

check_self_check() {  # OUTPUT_FILE ROOT_PREFIX
  local out="$1" prefix="$2"
  grep -q '^Self-check passed\.$' "$out" || fail "the self-check did not pass"
  grep -qxF "Program folder: $prefix/usr/libexec/harbell/" "$out" || fail "the program folder is not the installed one"
  grep -qxF "Program files: $prefix/usr/share/harbell/" "$out" || fail "the program's files are not the installed ones"
  grep -qxF "Catalogues: $prefix/usr/share/locale/" "$out" || fail "the catalogues are not the installed ones"
  grep -qxF "User guide: $prefix/usr/share/harbell/guide/index.html" "$out" || fail "the guide is not the installed one"
  if grep -F -e "$src" -e "$build" "$out"; then
    fail "the self-check used the source or build tree"
  fi
}

run_clean "$root/usr/bin/harbell" --self-check >"$tmp/self-check.txt" 2>&1 || fail "the unpacked program's self-check failed"
cat "$tmp/self-check.txt"
check_self_check "$tmp/self-check.txt" "$root"

# With a catalogue and the guide taken away from the unpacked root the self-check fails and
# names them: it reads that root, not a copy elsewhere.
mv "$root/usr/share/locale/fr/LC_MESSAGES/fr_FR.mo" "$tmp/fr_FR.mo"
mv "$root/usr/share/harbell/guide/index.html" "$tmp/index.html"
if run_clean "$root/usr/bin/harbell" --self-check >"$tmp/self-check-missing.txt" 2>&1; then
  fail "the self-check passed without a catalogue and the guide"
fi
grep -qF "$root/usr/share/locale/fr/LC_MESSAGES/fr_FR.mo is missing" "$tmp/self-check-missing.txt" \
  || fail "the self-check did not name the missing catalogue"
grep -qF "$root/usr/share/harbell/guide/index.html is missing" "$tmp/self-check-missing.txt" \
  || fail "the self-check did not name the missing guide"
mv "$tmp/fr_FR.mo" "$root/usr/share/locale/fr/LC_MESSAGES/fr_FR.mo"
mv "$tmp/index.html" "$root/usr/share/harbell/guide/index.html"

# The file-manager module registered from the unpacked program folder points at it, and
# the uninstall helper beside it takes the registration away again.
ext="$tmp/extensions"
programs="$root/usr/libexec/harbell"
run_clean env HARBELL_NAUTILUS_EXTENSION_DIR="$ext" HARBELL_REGISTRY_ROOT="$tmp/registry" \
  "$programs/hbregsvr" "$programs/hbShellExt_64.so" || fail "registering the unpacked module failed"
[ "$(readlink "$ext/libharbell-shellext.so" 2>/dev/null)" = "$programs/hbShellExt_64.so" ] \
  || fail "the file manager's link does not point at the unpacked module"
[ ! -e "$tmp/registry" ] || fail "the registration wrote registry files"
run_clean env HARBELL_NAUTILUS_EXTENSION_DIR="$ext" HARBELL_REGISTRY_ROOT="$tmp/registry" "$programs/HbUninstall" \
  || fail "the unpacked uninstall helper failed"
[ ! -e "$ext/libharbell-shellext.so" ] && [ ! -L "$ext/libharbell-shellext.so" ] \
  || fail "the unpacked uninstall helper left the file manager's link"
# Registry files of an earlier version go with the uninstall helper.
mkdir -p "$tmp/registry"
printf '[CLSID\\{7C3A2E91-5B4D-4F1A-9E63-2D8B0C4A1F57}\\InprocServer32]\n@="%s"\n' "$programs/hbShellExt_64.so" \
  >"$tmp/registry/HKCR.reg"
: >"$tmp/registry/HKLM.reg"
run_clean env HARBELL_NAUTILUS_EXTENSION_DIR="$ext" HARBELL_REGISTRY_ROOT="$tmp/registry" "$programs/HbUninstall" \
  || fail "the unpacked uninstall helper failed on an earlier version's registry files"
[ ! -e "$tmp/registry" ] || fail "the unpacked uninstall helper left an earlier version's registry files"

if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = true ]; then
  echo "== install and removal (CI, as root)"
  extensions="$(pkg-config --variable=extensiondir libnautilus-extension-4)"
  extension_link="$extensions/libharbell-shellext.so"
  # The file manager's extension folder stands for an installed Nautilus.
  folder="$extensions"
  missing=()
  while [ ! -d "$folder" ]; do
    missing=("$folder" "${missing[@]}")
    folder="$(dirname "$folder")"
  done
  for folder in "${missing[@]}"; do
    mkdir "$folder"
    made_folders+=("$folder")
  done

  # A user's folder made before the install: data, settings, jobs, a catalogue, a backup
  # and a logon start. The removal must leave every bit of it as it was.
  user="$tmp/user"
  mkdir -p "$user/.local/share/Harbell3/Jobs" "$user/.local/share/Harbell3/Settings" \
    "$user/.local/share/Harbell3/Backups" "$user/.config/autostart" "$user/.config/Harbell3/registry" "$user/Backups"
  echo '<job title="Documents"/>' >"$user/.local/share/Harbell3/Jobs/Documents.xml"
  echo 'UILanguage=59' >"$user/.local/share/Harbell3/Settings/Settings.ini"
  echo 'catalogue' >"$user/.local/share/Harbell3/Backups/Documents.cat"
  printf 'PK\005\006%018d' 0 >"$user/Backups/Documents full.zip"
  printf '[Desktop Entry]\nType=Application\nName=Harbell\nExec=/usr/libexec/harbell/hbHelper /onboot\n' \
    >"$user/.config/autostart/Harbell.desktop"
  printf '[Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n"Harbell"="/usr/libexec/harbell/hbHelper /onboot"\n' \
    >"$user/.config/Harbell3/registry/HKCU.reg"
  ln -s "Backups/Documents full.zip" "$user/latest.zip"
  snapshot() { (cd "$user" && find . -printf '%p %y %m %s %T@ %l\n' | sort && find . -type f -exec sha256sum {} + | sort); }
  snapshot >"$tmp/user-before.txt"

  export DEBIAN_FRONTEND=noninteractive
  installed_here=1
  if ! dpkg -i "$deb" >"$tmp/dpkg-i.txt" 2>&1; then
    cat "$tmp/dpkg-i.txt"
    apt-get install -f -y -q >"$tmp/apt.txt" 2>&1 || { cat "$tmp/apt.txt"; fail "apt-get install -f"; }
  fi
  dpkg-query -W -f='${Status}\n' harbell | grep -qx 'install ok installed' || fail "harbell is not installed"

  (cd / && env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="$tmp/home" \
    sh -c 'command -v harbell && harbell --self-check') >"$tmp/installed-check.txt" 2>&1 \
    || fail "the installed program's self-check from PATH failed"
  cat "$tmp/installed-check.txt"
  grep -qx '/usr/bin/harbell' "$tmp/installed-check.txt" || fail "harbell is not found on PATH as /usr/bin/harbell"
  check_self_check "$tmp/installed-check.txt" ""

  # The menu finds the entry on its search path, with a program and an icon it can find.
  found=""
  IFS=: read -r -a data_dirs <<<"${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"
  for dir in "${data_dirs[@]}"; do
    if [ -f "$dir/applications/harbell.desktop" ]; then
      found="$dir"
      break
    fi
  done
  if [ -n "$found" ]; then
    desktop-file-validate "$found/applications/harbell.desktop" || fail "the installed desktop entry is not valid"
    exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$found/applications/harbell.desktop")"
    command -v "$exec_name" >/dev/null || fail "the desktop entry's program $exec_name is not on PATH"
    icon_name="$(sed -n 's/^Icon=//p' "$found/applications/harbell.desktop")"
    [ -f "$found/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "the desktop entry's icon is not in the theme"
  else
    fail "harbell.desktop is not found on the menu's search path"
  fi

  # The install registered the file manager's menu: its link points at the installed module.
  [ "$(readlink "$extensions/libharbell-shellext.so" 2>/dev/null)" = /usr/libexec/harbell/hbShellExt_64.so ] \
    || fail "the install did not register the file manager's menu"

  # Installing again (an upgrade) keeps the registration: the helper runs only at removal.
  dpkg -i "$deb" >"$tmp/dpkg-again.txt" 2>&1 || { cat "$tmp/dpkg-again.txt"; fail "installing again"; }
  [ -L "$extensions/libharbell-shellext.so" ] || fail "installing again took the file manager's menu away"

  dpkg-query -L harbell >"$tmp/package-files.txt"
  dpkg -r harbell >"$tmp/dpkg-r.txt" 2>&1 || { cat "$tmp/dpkg-r.txt"; fail "dpkg -r"; }
  cat "$tmp/dpkg-r.txt"
  if dpkg-query -W -f='${Status}\n' harbell 2>/dev/null | grep -q ' installed$'; then
    fail "harbell is still installed"
  fi

  # The uninstall helper ran: the link, which no package file is, has gone with the rest.
  if [ -e "$extensions/libharbell-shellext.so" ] || [ -L "$extensions/libharbell-shellext.so" ]; then
    fail "the uninstall helper did not unregister the file manager's menu"
  fi
  while IFS= read -r path; do
    [ -n "$path" ] && [ "$path" != "/." ] || continue
    if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then
      fail "$path is left after the removal"
    fi
  done <"$tmp/package-files.txt"
  for folder in /usr/libexec/harbell /usr/share/harbell /usr/share/doc/harbell; do
    [ ! -e "$folder" ] || fail "$folder is left after the removal"
  done

  snapshot >"$tmp/user-after.txt"
  diff -u "$tmp/user-before.txt" "$tmp/user-after.txt" || fail "the removal changed the user's folder"
  installed_here=0
else
  echo "== install and removal skipped (they run as root with CI=true)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "All package checks passed."
