# Private PulseAudio server for the tests; source this file, then call
#   sound_server_start   starts it, exports PULSE_SERVER and KAVOLT_TEST_SOUND_SERVER
#   sound_server_stop    stops it by its PID and removes its folder
# Devices: null sink "kavolt_loop" (the default output) with its monitor remapped as
# "kavolt_loop_in" (the default input), so that what the program plays comes back to
# its capture; null sink "kavolt_inject" with "kavolt_inject_in" for signals played in
# with pacat. 100 % volume passes samples bit-exact.
#   sound_server_lowpass HZ SIDE [MS]  (after start) adds a circuit of its own for the sweep
#                             tests, leaving the devices above as they are
#   sound_server_lowpass_remove   takes that circuit out again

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

# A known circuit for the frequency-response tests, beside the devices above: what is
# played into the sink "kavolt_sweep" reaches the source "kavolt_sweep_in" with one channel,
# SIDE ("left" or "right": the yellow row's, the circuit's output), through a second-order
# Butterworth low-pass (swh-plugins' buttlow_iir, corner HZ, damping 1.4, the plugin's
# largest) and the other one (the blue row's, the circuit's input) untouched:
#   kavolt_sweep.monitor --SIDE--> loopback --> kavolt_lowpass (LADSPA) --> kavolt_sweep_out, SIDE
#                        --other-> loopback -----------------------------> kavolt_sweep_out, other
#   kavolt_sweep_out.monitor remapped as kavolt_sweep_in
# A run chooses it with PULSE_SINK=kavolt_sweep PULSE_SOURCE=kavolt_sweep_in. MS (30 unless
# given) is each loop-back's latency: 280 puts about a capture buffer more between a change
# of the drive and its sound. The two loop-backs keep their latencies each on its own, so
# the channels' phase difference is not the filter's (the PipeWire circuit's is).
# The filter, with W = tan(pi f / 44100) / tan(pi HZ / 44100): |H| = 1 / |1 - W^2 + 1.4 j W|.
sound_server_lowpass() {
  local corner=$1 filtered=front-left plain=front-right
  local loop="channels=1 remix=no latency_msec=${3:-30} source_dont_move=true sink_dont_move=true"
  if [ "${2:-left}" = right ]; then filtered=front-right plain=front-left; fi
  sound_server_lowpass_remove
  pactl load-module module-null-sink sink_name=kavolt_sweep rate=44100 channels=2 \
    sink_properties=device.description=kavolt_sweep >/dev/null &&
  pactl load-module module-null-sink sink_name=kavolt_sweep_out rate=44100 channels=2 \
    sink_properties=device.description=kavolt_sweep_out >/dev/null &&
  pactl load-module module-remap-source master=kavolt_sweep_out.monitor source_name=kavolt_sweep_in \
    source_properties=device.description=kavolt_sweep_in >/dev/null &&
  pactl load-module module-ladspa-sink sink_name=kavolt_lowpass sink_master=kavolt_sweep_out \
    plugin=butterworth_1902 label=buttlow_iir control="$corner",1.4 channels=1 channel_map=$filtered >/dev/null &&
  pactl load-module module-loopback source=kavolt_sweep.monitor sink=kavolt_lowpass \
    channel_map=$filtered $loop >/dev/null &&
  pactl load-module module-loopback source=kavolt_sweep.monitor sink=kavolt_sweep_out \
    channel_map=$plain $loop >/dev/null
}

sound_server_lowpass_remove() {
  local id
  for id in $(pactl list short modules | awk '/kavolt_sweep|kavolt_lowpass/ {print $1}' | sort -rn); do
    pactl unload-module "$id" 2>/dev/null || true
  done
}
