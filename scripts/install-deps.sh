#!/usr/bin/env bash
# Installs, with apt-get, every Debian package Quillmark needs to build, run and test.
# Only missing packages are installed; running it again changes nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libopencv-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-image-formats-plugins qt6-l10n-tools
  qt6-tools-dev-tools qt6-translations-l10n
  libcairo2-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin qpdf poppler-utils ghostscript hp2xx python3-ezdxf python3-numpy python3-pil fonts-dejavu-core
  python3-dev pybind11-dev python3-dask python3-distributed
  xvfb xauth x11-utils imagemagick
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev file man-db locales
)

# node and npm fetch and run the G-code reader of the output tests; a machine that has its own
# node (with its npm) keeps it.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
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
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
