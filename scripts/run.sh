#!/usr/bin/env bash
# Builds, then starts the application with the virtual sensors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/zirn-device-manager --simulate "$@"
