#!/bin/sh
# jalv (console) runs the stereo plug-in of the build tree's bundle on a private dummy JACK server
# for two seconds. Usage: jalv_headless.sh <LV2_PATH folder>
set -u
lv2_dir=$1
uri=$(LV2_PATH="$lv2_dir" lv2ls | grep '#stereo$' | head -n1)
[ -n "$uri" ] || { echo "no stereo plug-in in $lv2_dir"; exit 1; }
work=$(mktemp -d /tmp/vmc-jalv-XXXXXX)
server="vmc-test-$$"
trap 'kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; rm -rf "$work"' EXIT

JACK_NO_AUDIO_RESERVATION=1 jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$work/jack.log" 2>&1 &
jack_pid=$!
# Until the server answers (however busy the machine), or gives up; no client may start one itself.
if ! JACK_NO_START_SERVER=1 jack_wait -s "$server" -w -t 60 >/dev/null 2>&1 || ! kill -0 "$jack_pid" 2>/dev/null; then
    echo "the dummy JACK server did not start:"
    cat "$work/jack.log"
    exit 1
fi

# jalv reads commands from its standard input and exits at its end.
(sleep 2) | JACK_DEFAULT_SERVER="$server" LV2_PATH="$lv2_dir" HOME="$work" \
    timeout 30 jalv -c mix_pct=50 "$uri" >"$work/jalv.log" 2>&1
status=$?
cat "$work/jalv.log"
[ "$status" -eq 0 ] || { echo "jalv exited with $status"; exit 1; }
grep -q "^Block length: 256 frames" "$work/jalv.log" || { echo "jalv did not activate the plug-in"; exit 1; }
grep -q "^mix_pct = 50.000000" "$work/jalv.log" || { echo "jalv did not set the control"; exit 1; }
echo "jalv ran the plug-in"
