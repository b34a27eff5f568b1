#!/usr/bin/env bash
# Installs the Debian packages Harbell needs to build, run and test.
# This list is the only one: the README, .ci/run and developers all use it.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git
  libwxgtk3.2-dev libwxgtk-webview3.2-dev wx-common
  libcurl4-openssl-dev libcrypto++-dev libboost-all-dev libcpprest-dev
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-droid-fallback fonts-lato fonts-symbola zlib1g-dev libdeflate-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth zip unzip p7zip-full xdelta3 rsync time openssl poppler-utils qpdf
  python3 python3-cryptography python3-pyftpdlib python3-aiosmtpd vsftpd
  libglib2.0-dev libglib2.0-bin libnotify-dev dbus-daemon python3-dbusmock libnautilus-extension-dev
  dbus trayer adwaita-icon-theme tango-icon-theme librsvg2-bin imagemagick xdotool dosfstools libblkid-dev
  chromium gettext wx3.2-i18n locales
  dpkg-dev file lintian desktop-file-utils appstream man-db
)
# The report pages' scripts and the browser checks are installed with npm at build time;
# Node.js and npm come with the machine, or from Debian where they are missing.
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
