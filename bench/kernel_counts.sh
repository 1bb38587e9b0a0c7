#!/usr/bin/env bash
# Instructions per frame of the processing callback under callgrind, for the cases the kernel's
# cost goals name (heavy preset, 48 kHz): stereo and mono at block 512, stereo at blocks 64 and
# 32, stereo on silence, and the baseline build.
#   bench/kernel_counts.sh BUILD_DIR [PROFILE_BINARY]
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR [PROFILE_BINARY]}"
profile="${2:-$build/bench/vmc_kernel_profile}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
count() {
    local label="$1"
    shift
    local frames
    frames="$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='VelmoranMC::processCallback*' \
        "$profile" "$@" 2>/dev/null | awk '/frames/ {print $1}')"
    local total
    total="$(awk '/^summary:/ {print $2}' "$out")"
    printf '%-28s %8.1f\n' "$label" "$(echo "$total / $frames" | bc -l)"
}
printf '%-28s %8s\n' "case" "instr/frame"
count "stereo, block 512" 2 512 1 200
count "stereo, block 64" 2 64 1 1600
count "stereo, block 32" 2 32 1 3200
count "stereo, block 512, silence" 2 512 1 200 silence
count "mono, block 512" 1 512 1 200
count "stereo, 512, baseline" 2 512 1 200 baseline
