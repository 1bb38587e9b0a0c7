#!/usr/bin/env bash
# What the panel costs as a user's machine sees it: `velmoranmc gui` in a window on an X server of
# its own (Xvfb) for SECONDS, once playing silence and once playing music, with the processor time
# of the tool and of the X server beside it as shares of one core. A measurement, not a test: run it
# on a quiet machine and compare runs made together.
# Usage: bench/panel_cpu.sh [BUILD [SECONDS]]   (defaults: build, 12)
set -euo pipefail
build="${1:-build}"
seconds="${2:-12}"
case "$seconds" in
    ''|*[!0-9]*) echo "panel_cpu: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
tool="$(cd "$build" && pwd)/tools/velmoranmc"
[ -x "$tool" ] || { echo "panel_cpu: no $tool; build first (scripts/demo or scripts/test)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "panel_cpu: Xvfb is not installed (scripts/setup tests)" >&2; exit 1; }

work="$(mktemp -d /tmp/vmc-panel-cpu-XXXXXX)"
xvfb_pid=""
gui_pid=""
cleanup() {
    [ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "panel_cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Music: the demo's programme. Silence: the same length of zeros.
(cd "$work" && HOME="$work" "$tool" -q demo music >/dev/null)
python3 - "$work/silence.wav" <<'EOF'
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as f:
    f.setnchannels(2); f.setsampwidth(2); f.setframerate(44100)
    f.writeframes(b"\0" * 4 * 44100 * 6)
EOF

ticks="$(getconf CLK_TCK)"
# User and system time of a process, in clock ticks.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
    local label="$1" input="$2"
    HOME="$work" "$tool" gui --input "$input" >"$work/gui.out" 2>&1 &
    gui_pid=$!
    for _ in $(seq 1200); do
        grep -q "the panel is open" "$work/gui.out" 2>/dev/null && break
        kill -0 "$gui_pid" 2>/dev/null || { cat "$work/gui.out" >&2; exit 1; }
        sleep 0.1
    done
    sleep 1 # past the first frame
    local panel0 x0 panel1 x1
    panel0="$(cpu "$gui_pid")"; x0="$(cpu "$xvfb_pid")"
    sleep "$seconds"
    panel1="$(cpu "$gui_pid")"; x1="$(cpu "$xvfb_pid")"
    kill -TERM "$gui_pid"; wait "$gui_pid" 2>/dev/null || true
    gui_pid=""
    awk -v l="$label" -v p=$((panel1 - panel0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" 'BEGIN {
        printf "%-8s panel %5.1f %%   X server %5.1f %%   together %5.1f %% of a core\n",
               l, 100 * p / t / s, 100 * x / t / s, 100 * (p + x) / t / s }'
}

echo "panel_cpu: the gui window for $seconds s on Xvfb $DISPLAY"
measure silence "$work/silence.wav"
measure music "$work/music/demo-input.wav"
