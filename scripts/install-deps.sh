#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvel need.
# Returns at once when everything is already present.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build ccache pkg-config git lld
  # Qt 6
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-svg-dev
  qt6-webengine-dev qt6-webengine-dev-tools qt6-pdf-dev
  # TIFF logos on reports are read by Qt's image format plugins
  qt6-image-formats-plugins
  # report pages: composing PDFs, and the fonts reports are laid out in
  libqpdf-dev fonts-liberation2
  # the trophy of championship meets pushed onto the practice calendar
  fonts-noto-color-emoji
  # libraries
  zlib1g-dev libssl-dev libtesseract-dev libleptonica-dev tesseract-ocr-eng
  # names in other scripts written in Latin letters to Hy-Tek files
  libicu-dev
  # HEIC and HEIF photos of practice sheets
  libheif-dev
  # sync state: the ledgers are binary property lists
  libplist-dev
  # the sign-in token of the iCloud web service, kept in the desktop keyring
  qtkeychain-qt6-dev
  # data the build turns into resources
  iso-codes
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth zip unzip desktop-file-utils python3 poppler-utils
  # the HY3 peer reader (/work/shared/tools/hy3-peer) the HY3 export tests read our files with
  python3-attr
  # the update signing check makes its key with the openssl tool
  openssl
  # screenshots of the running application
  imagemagick x11-apps fonts-dejavu-core xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
