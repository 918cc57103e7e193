#!/usr/bin/env bash
# Runs one command where libserialport accepts pseudo-terminals as serial
# ports, so tests can drive the real port code without hardware.
#
#   pty_sandbox.sh [--preload LIB] COMMAND [ARG...]
#
# The command runs in a private mount namespace (unshare -m) with an empty
# tmpfs over /sys/class/tty, and with LIB (the pty ioctl shim built by CMake
# as zirn_pty_shim; default $ZIRN_PTY_PRELOAD) preloaded. It sees
# ZIRN_PTY_SANDBOX=1. Inside, a test opens ports with VirtualTty
# (tests/support/virtual_tty.h): each appears as /dev/ttySIMn, is listed by
# sp_list_ports (and only those: the host's own ports are hidden) and opens
# and configures like a serial port; the test plays the device on the pty's
# master side.
#
# Where unshare or the mount is refused the command is not run and the script
# exits 77, CTest's skip code here, except that a test listing
# (--gtest_list_tests) still runs so CTest can discover the tests.
# In CMake: zirn_add_pty_tests(<target>) in tests/CMakeLists.txt.
set -euo pipefail

readonly kSkip=77
preload=${ZIRN_PTY_PRELOAD:-}
inside=false
while (($#)); do
  case $1 in
    --preload) preload=$2; shift 2 ;;
    --inside) inside=true; shift ;;
    *) break ;;
  esac
done
(($#)) || { echo "usage: $0 [--preload LIB] COMMAND [ARG...]" >&2; exit 2; }

refused() {
  for arg in "$@"; do
    [[ $arg == --gtest_list_tests ]] && exec "$@"
  done
  echo "pty sandbox unavailable ($reason): skipped" >&2
  exit "$kSkip"
}

if ! $inside; then
  # Already in a sandbox (a sandboxed command starting another): share it.
  [[ ${ZIRN_PTY_SANDBOX:-} == 1 ]] && exec "$@"
  reason="unshare -m refused"
  unshare -m --propagation private true 2>/dev/null || refused "$@"
  exec unshare -m --propagation private bash "$0" --inside --preload "$preload" "$@"
fi

reason="cannot mount a tmpfs over /sys/class/tty"
mount -t tmpfs -o mode=0755 zirn-sim-tty /sys/class/tty 2>/dev/null || refused "$@"
if [[ -n $preload ]]; then
  [[ -f $preload ]] || { echo "$0: no preload library $preload" >&2; exit 2; }
  export LD_PRELOAD="$preload${LD_PRELOAD:+:$LD_PRELOAD}"
fi
export ZIRN_PTY_SANDBOX=1
exec "$@"
