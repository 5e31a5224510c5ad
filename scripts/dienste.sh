# Services the tests need: a sound server with a null sink whose monitor is the default input,
# and a virtual X display. Sourced by scripts/test; each start is idempotent.

audio_starten() {
  export PULSE_RUNTIME_PATH="${PULSE_RUNTIME_PATH:-/tmp/klangmal-pulse}"
  # Tests that need the sound device fail instead of skipping when it is missing.
  export KLANGMAL_AUDIO_PFLICHT=1
  mkdir -p "$PULSE_RUNTIME_PATH"
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio -D --exit-idle-time=-1 --disallow-exit --log-target=stderr 2>/dev/null || true
    for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  pactl info >/dev/null 2>&1 || { echo "PulseAudio startet nicht" >&2; return 1; }
  # Not a pipe into grep -q: under pipefail, pactl's SIGPIPE would load a second sink.
  if ! grep -q klangmal_null <<<"$(pactl list short sinks)"; then
    pactl load-module module-null-sink sink_name=klangmal_null rate=22050 channels=1 >/dev/null
  fi
  pactl set-default-sink klangmal_null
  pactl set-default-source klangmal_null.monitor
  # A low-latency stream keeps the null sink rendering in small blocks: its monitor then behaves
  # like a microphone in real time instead of delivering two-second lumps.
  # Asked of this server, not of the process list: another server may have a stream of its own.
  if ! grep -q 'application.name = "klangmal-stille"' <<<"$(pactl list sink-inputs)"; then
    (exec -a pacat pacat --playback --raw --format=s16le --rate=22050 --channels=1 --latency-msec=30 \
       --client-name=klangmal-stille /dev/zero >/dev/null 2>&1 &)
    sleep 2.5
  fi
}

xvfb_starten() {
  export DISPLAY="${KLANGMAL_DISPLAY:-:97}"
  if ! xdpyinfo >/dev/null 2>&1; then
    (Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &)
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb startet nicht" >&2; return 1; }
}
