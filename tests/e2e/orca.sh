#!/usr/bin/env bash
# Runs test_orca.py against PROGRAM with the real screen reader: Orca and speech-dispatcher
# on a private session bus and accessibility bus, speech written to a file instead of a
# voice (scripts/orca-session.sh), on a virtual display; all stopped by PID at the end.
#   tests/e2e/orca.sh PROGRAM
# KAVOLT_TEST_DISPLAY chooses the display (default: the first free one). Needs the test
# sound server (PULSE_SERVER), as the readings come from the generator looped back.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
dir=$(mktemp -d /tmp/korca.XXXXXX)
xvfb=
cleanup() {
  orca_session_stop 2>/dev/null || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$dir"
}
trap cleanup EXIT

if [ -n "${KAVOLT_TEST_DISPLAY:-}" ]; then
  Xvfb "$KAVOLT_TEST_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  display=$KAVOLT_TEST_DISPLAY
else
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
  display=:$(head -1 "$dir/display")
fi
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

source "$here/../../scripts/orca-session.sh"
orca_session_start
export ORCA_SPOKEN ORCA_SPEECHD_ADDRESS
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$dir/config
unset QT_NO_GLIB
/usr/bin/python3 "$here/test_orca.py" "$program"
