#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Quillory need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-0 libsqlite3-dev sqlite3 libssl-dev
  qt6-base-dev libqt6test6 libgl-dev qt6-qpa-plugins qt6-image-formats-plugins fonts-wine
  clang-14 libclang-rt-14-dev
  desktop-file-utils shared-mime-info libxml2-utils appstream
  dpkg-dev lintian
  gdal-bin fossil python3
  xvfb openbox
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
