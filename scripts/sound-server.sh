# Private PulseAudio server for the tests; source this file, then call
#   sound_server_start   starts it, exports PULSE_SERVER and KAVOLT_TEST_SOUND_SERVER
#   sound_server_stop    stops it by its PID and removes its folder
# Devices: null sink "kavolt_loop" (the default output) with its monitor remapped as
# "kavolt_loop_in" (the default input), so that what the program plays comes back to
# its capture; null sink "kavolt_inject" with "kavolt_inject_in" for signals played in
# with pacat. 100 % volume passes samples bit-exact.

sound_server_start() {
  SOUND_SERVER_DIR=$(mktemp -d /tmp/kvs.XXXXXX)
  local dir=$SOUND_SERVER_DIR
  cat >"$dir/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
load-module module-null-sink sink_name=kavolt_loop rate=44100 channels=2 sink_properties=device.description=kavolt_loop
load-module module-null-sink sink_name=kavolt_inject rate=44100 channels=2 sink_properties=device.description=kavolt_inject
load-module module-remap-source master=kavolt_loop.monitor source_name=kavolt_loop_in source_properties=device.description=kavolt_loop_in
load-module module-remap-source master=kavolt_inject.monitor source_name=kavolt_inject_in source_properties=device.description=kavolt_inject_in
set-default-sink kavolt_loop
set-default-source kavolt_loop_in
PA
  mkdir -p "$dir/home" "$dir/runtime"
  HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" \
    PULSE_STATE_PATH="$dir/home" \
    pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --log-target=file:"$dir/server.log" >/dev/null 2>&1 &
  SOUND_SERVER_PID=$!
  export PULSE_SERVER="unix:$dir/native"
  export PULSE_COOKIE="$dir/home/cookie"
  local i
  for i in $(seq 1 100); do
    if pactl info >/dev/null 2>&1; then
      export KAVOLT_TEST_SOUND_SERVER=1
      echo "sound server: up (pid $SOUND_SERVER_PID, $PULSE_SERVER)"
      return 0
    fi
    if ! kill -0 "$SOUND_SERVER_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "sound server: did not come up; its log:" >&2
  cat "$dir/server.log" >&2 || true
  return 1
}

sound_server_stop() {
  if [ -n "${SOUND_SERVER_PID:-}" ]; then
    kill "$SOUND_SERVER_PID" 2>/dev/null || true
    wait "$SOUND_SERVER_PID" 2>/dev/null || true
    SOUND_SERVER_PID=""
  fi
  if [ -n "${SOUND_SERVER_DIR:-}" ]; then
    rm -rf "$SOUND_SERVER_DIR"
    SOUND_SERVER_DIR=""
  fi
}
