#!/usr/bin/env bash
# Runs test_screen_reader.py against PROGRAM on a virtual display, with a private session
# bus and accessibility bus (the bridge in Qt finds the bus there), and stops them by PID.
#   tests/e2e/screen-reader.sh PROGRAM
# KAVOLT_TEST_DISPLAY chooses the display (default: the first free one).
set -euo pipefail
here=$(dirname "$0")
program=$1
dir=$(mktemp -d /tmp/ksr.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # the display is free again only once its server has gone
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT

if [ -n "${KAVOLT_TEST_DISPLAY:-}" ]; then
  Xvfb "$KAVOLT_TEST_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  display=$KAVOLT_TEST_DISPLAY
else
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
  display=:$(head -1 "$dir/display")
fi
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

dbus-daemon --session --fork --address="unix:path=$dir/bus" --print-pid=1 >"$dir/dbus.pid"
pids+=($(head -1 "$dir/dbus.pid"))
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/at-spi.log" 2>&1 &
pids+=($!)
sleep 0.5

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir
unset QT_NO_GLIB
/usr/bin/python3 "$here/test_screen_reader.py" "$program"
