#!/usr/bin/env bash
# Takes the README's screenshots at 1920×1080 on a virtual X server of its
# own (never the desktop you are on): the main window streaming from the
# simulated sensor, then the settings and the information dialog over it,
# driven by the program's hidden --demo and --demo-press options.
#
#   bash scripts/screenshot.sh [program]
#
# program: build/zirn-device-manager by default; /usr/bin/zirn-device-manager
# shoots the installed one. SCREENSHOT_DIR (default docs/screenshots) is
# where the PNGs go, SETTLE_SECONDS (default 15) how long the demo streams
# before the shot.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--inside-xvfb" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inside-xvfb "$@"
fi
shift
program="${1:-build/zirn-device-manager}"
out="${SCREENSHOT_DIR:-docs/screenshots}"
settle="${SETTLE_SECONDS:-15}"
mkdir -p "$out"
work="$(mktemp -d)"
app_pid=""
trap '[ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; rm -rf "$work"' EXIT

# Waits until the main window is mapped, at most 30 s.
wait_for_window() {
  for _ in $(seq 300); do
    xwininfo -root -tree 2>/dev/null | grep -q '"ZIRN Device Manager"' && return 0
    sleep 0.1
  done
  echo "screenshot: the window did not appear" >&2
  cat "$work/app.log" >&2
  return 1
}

# The whole screen into $out/$1.png, without time stamps, so an unchanged
# picture gives an unchanged file.
shoot() {
  import -window root "$work/raw.png"
  convert "$work/raw.png" -strip -define png:exclude-chunks=date,time "$out/$1.png"
  echo "$out/$1.png"
}

# Starts the program streaming (plus any demo options given), waits
# SETTLE_SECONDS and shoots the screen into $out/$1.png.
run_and_shoot() {
  local name="$1"
  shift
  QT_QPA_PLATFORM=xcb "$program" --simulate --demo "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for_window
  sleep "$settle"
  if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "screenshot: the program ended early:" >&2
    cat "$work/app.log" >&2
    exit 1
  fi
  shoot "$name"
  if grep -q "^demo:" "$work/app.log"; then
    grep "^demo:" "$work/app.log" >&2
    exit 1
  fi
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

run_and_shoot main-window
# The two dialogs of the top bar's right end, opened over the streaming window.
run_and_shoot settings-dialog --demo-press settings_button
run_and_shoot information-dialog --demo-press information_button
