# Private PipeWire + WirePlumber + pipewire-pulse session for the sound tests, with the same
# virtual devices as scripts/sound-server.sh, so that the tests see a desktop's sound
# server (Debian 12's GNOME runs PipeWire) without systemd. Source this file, then call
#   pipewire_session_start   starts it, exports PULSE_SERVER, XDG_RUNTIME_DIR,
#                            DBUS_SESSION_BUS_ADDRESS, KAVOLT_TEST_SOUND_SERVER, KAVOLT_TEST_PIPEWIRE
#   pipewire_session_stop    stops every process it started, by PID, and removes its folder
# Devices: null sinks kavolt_loop (default output) and kavolt_inject; kavolt_loop_in and
# kavolt_inject_in are their monitors remapped (kavolt_loop_in the default input).
# The graph runs at 48000 Hz (Debian's default), so our 44100 and 22050 Hz streams are
# resampled on the way: samples come back within +-1, not bit for bit.

pipewire_session_start() {
  PIPEWIRE_DIR=$(mktemp -d /tmp/kpw.XXXXXX) || return 1
  local dir=$PIPEWIRE_DIR i
  mkdir -m 700 "$dir/runtime" "$dir/state" "$dir/config"
  export XDG_RUNTIME_DIR=$dir/runtime
  # WirePlumber keeps stream and device choices under XDG_STATE_HOME: keep them private.
  export XDG_STATE_HOME=$dir/state XDG_CONFIG_HOME=$dir/config
  export PULSE_SERVER=unix:$dir/runtime/pulse/native
  unset PULSE_SINK PULSE_SOURCE PULSE_COOKIE
  # WirePlumber wants a session bus; without one it runs but logs D-Bus errors.
  dbus-daemon --session --fork --address="unix:path=$dir/bus" --print-pid=1 >"$dir/dbus.pid" 2>"$dir/dbus.log" ||
    { echo "pipewire session: dbus-daemon did not start" >&2; return 1; }
  PIPEWIRE_DBUS_PID=$(head -1 "$dir/dbus.pid")
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
  pipewire >"$dir/pipewire.log" 2>&1 &
  PIPEWIRE_PID=$!
  for i in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  wireplumber >"$dir/wireplumber.log" 2>&1 &
  PIPEWIRE_WP_PID=$!
  pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  PIPEWIRE_PULSE_PID=$!
  for i in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl info >/dev/null 2>&1 || { pipewire_session_fail "pipewire-pulse did not answer"; return 1; }
  # A client asking for 20 ms gets a 256-frame quantum, which dropped samples on a busy
  # two-core machine: keep the graph at 1024 frames (21 ms at 48 kHz) or more.
  pw-metadata -n settings 0 clock.min-quantum 1024 >/dev/null
  pactl load-module module-null-sink sink_name=kavolt_loop rate=44100 channels=2 sink_properties=device.description=kavolt_loop >/dev/null &&
    pactl load-module module-null-sink sink_name=kavolt_inject rate=44100 channels=2 sink_properties=device.description=kavolt_inject >/dev/null &&
    pactl load-module module-remap-source master=kavolt_loop.monitor source_name=kavolt_loop_in source_properties=device.description=kavolt_loop_in >/dev/null &&
    pactl load-module module-remap-source master=kavolt_inject.monitor source_name=kavolt_inject_in source_properties=device.description=kavolt_inject_in >/dev/null ||
    { pipewire_session_fail "virtual devices failed"; return 1; }
  # WirePlumber links the remap sources asynchronously, and set-default answers "Not
  # supported" until it has made its "default" metadata: wait, then retry.
  for i in $(seq 50); do pactl list short sources | grep -q '[[:space:]]kavolt_inject_in[[:space:]]' && break; sleep 0.1; done
  for i in $(seq 100); do
    if pactl set-default-sink kavolt_loop 2>/dev/null && pactl set-default-source kavolt_loop_in 2>/dev/null &&
      [ "$(pactl get-default-source 2>/dev/null)" = kavolt_loop_in ] &&
      [ "$(pactl get-default-sink 2>/dev/null)" = kavolt_loop ]; then
      export KAVOLT_TEST_SOUND_SERVER=1 KAVOLT_TEST_PIPEWIRE=1
      echo "pipewire session: up ($(pactl info | sed -n 's/^Server Name: //p'), $PULSE_SERVER)"
      return 0
    fi
    sleep 0.1
  done
  pipewire_session_fail "WirePlumber did not take the default devices"
  return 1
}

pipewire_session_fail() {
  echo "pipewire session: $1; its logs:" >&2
  tail -n 20 "$PIPEWIRE_DIR"/*.log >&2 || true
  pipewire_session_stop
}

pipewire_session_stop() {
  local p
  for p in ${PIPEWIRE_PULSE_PID:-} ${PIPEWIRE_WP_PID:-} ${PIPEWIRE_PID:-}; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  [ -n "${PIPEWIRE_DBUS_PID:-}" ] && { kill "$PIPEWIRE_DBUS_PID" 2>/dev/null || true; }
  PIPEWIRE_PULSE_PID= PIPEWIRE_WP_PID= PIPEWIRE_PID= PIPEWIRE_DBUS_PID=
  [ -n "${PIPEWIRE_DIR:-}" ] && rm -rf "$PIPEWIRE_DIR"
  PIPEWIRE_DIR=
  unset KAVOLT_TEST_PIPEWIRE
}

# A circuit for the frequency-response tests, beside the devices above (after start):
#   pipewire_circuit_start DIR YELLOW.wav BLUE.wav   (DIR: a folder of the caller's for its files)
# What is played into the sink "kavolt_circuit" reaches the source "kavolt_circuit_in"
# through one filter-chain graph: the left channel (the yellow row's, the circuit's output)
# convolved with the impulse response YELLOW.wav, the right one (blue, its input) with
# BLUE.wav (a unit impulse: the drive as it is). Both channels pass the same graph in the
# same cycle, so their phase difference is the circuit's own. The responses are mono float
# WAV files at the graph's 48000 frames/s; the graph runs in a pipewire process of its own.
#   pipewire_circuit_stop DIR   ends that process and takes the devices out again
pipewire_circuit_start() {
  local dir=$1 i
  shift
  pipewire_circuit_stop "$dir"
  mkdir -p "$dir"
  cat >"$dir/circuit.conf" <<CONF
context.properties = { log.level = 1 }
context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-filter-chain
    args = {
      node.description = "kavolt_circuit"
      media.name = "kavolt_circuit"
      filter.graph = {
        nodes = [
          { type = builtin name = yellow label = convolver config = { filename = "$1" } }
          { type = builtin name = blue label = convolver config = { filename = "$2" } }
        ]
        inputs = [ "yellow:In" "blue:In" ]
        outputs = [ "yellow:Out" "blue:Out" ]
      }
      audio.channels = 2
      audio.position = [ FL FR ]
      capture.props = { node.name = "kavolt_circuit" media.class = Audio/Sink }
      playback.props = { node.name = "kavolt_circuit.output" node.passive = true target.object = "kavolt_circuit_out" }
    }
  }
]
CONF
  pactl load-module module-null-sink sink_name=kavolt_circuit_out rate=48000 channels=2 \
    sink_properties=device.description=kavolt_circuit_out >/dev/null &&
  pactl load-module module-remap-source master=kavolt_circuit_out.monitor source_name=kavolt_circuit_in \
    source_properties=device.description=kavolt_circuit_in >/dev/null || return 1
  pipewire -c "$dir/circuit.conf" >"$dir/circuit.log" 2>&1 &
  echo $! >"$dir/pid"
  for i in $(seq 50); do
    pactl list short sinks | grep -q '[[:space:]]kavolt_circuit[[:space:]]' &&
      pactl list short sources | grep -q '[[:space:]]kavolt_circuit_in[[:space:]]' && return 0
    sleep 0.1
  done
  echo "pipewire circuit: did not come up; its log:" >&2
  cat "$dir/circuit.log" >&2
  return 1
}

pipewire_circuit_stop() {
  local dir=$1 id
  if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
  for id in $(pactl list short modules 2>/dev/null | awk '/kavolt_circuit/ {print $1}' | sort -rn); do
    pactl unload-module "$id" 2>/dev/null || true
  done
}
