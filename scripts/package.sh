#!/usr/bin/env bash
# Builds the Debian package from the install rules (CPack, DEB generator):
#   build/package/zirn-device-manager_<version>_<arch>.deb
# Install it with apt, which pulls the dependencies:
#   cd build/package && sudo apt install ./zirn-device-manager_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
rm -f build/package/zirn-device-manager_*.deb
cpack --config build/CPackConfig.cmake -B build/package >/dev/null
ls build/package/zirn-device-manager_*.deb
