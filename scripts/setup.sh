#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6svg6 qt6-qpa-plugins libxkbcommon-dev
  libgl-dev libvulkan-dev
  qcoro-qt6-dev
  libserialport-dev
  libeigen3-dev
  libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libfuzzer-14-dev llvm-14
  fonts-material-design-icons-iconfont fonts-dejavu-core
  xvfb xauth x11-utils imagemagick
  util-linux procps locales
  desktop-file-utils appstream dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
