#!/usr/bin/env bash
# Times the converter with and without its loudness measurement on the same file (the site
# simulator's 12-minute stream by default), 192 kbit/s 48 kHz stereo MP3, alternating runs,
# and prints both side by side with their ratio (aim: at most 1.1).
#
# usage: tools/bench/loudness_benchmark.sh [BUILD_DIR [INPUT [ROUNDS]]]
#   BUILD_DIR  an optimised build without sanitizers; by default one is configured in build-bench
#   INPUT      another file to convert; by default the simulator's long stream, made on first use
#   ROUNDS     conversions of each kind (3); the fastest of each counts
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/build.sh"
bench_build converter_benchmark "${1:-}"
build=$BENCH_BUILD
# An older build may lack the option: bring the program up to date.
ninja -C "$build" converter_benchmark >/dev/null
input=${2:-}
rounds=${3:-3}
program="$build/bin/converter_benchmark"

if [[ -z $input ]]; then
    input=$(cd "$here/../site-simulator" && python3 -c '
import types
from sitesim.media import MediaStore
video = types.SimpleNamespace(seconds=720.0, long=True, tone=440, level=0)
print(MediaStore().stream(video, "18"))')
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "input: $input ($(du -h "$input" | cut -f1))"

# Wall and processor time (user + system) of one run; processor time shows the work itself
# when other jobs compete for the cores.
TIMEFORMAT='%R %U %S'
measure() { { time "$@" >"$work/stdout" 2>"$work/stderr"; } 2>&1 | tail -1; }
best() { sort -n | head -1; }

: >"$work/plain"
: >"$work/measured"
for ((i = 0; i < rounds; i++)); do
    read -r wall user sys < <(measure "$program" "$input" "$work/plain.mp3")
    awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { print w, u + s }' >>"$work/plain"
    read -r wall user sys < <(measure "$program" --loudness "$input" "$work/measured.mp3")
    awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { print w, u + s }' >>"$work/measured"
    cp "$work/stdout" "$work/loudness"
done
cmp -s "$work/plain.mp3" "$work/measured.mp3" || { echo "the measurement changed the audio" >&2; exit 1; }

plainWall=$(cut -d' ' -f1 "$work/plain" | best)
plainCpu=$(cut -d' ' -f2 "$work/plain" | best)
measuredWall=$(cut -d' ' -f1 "$work/measured" | best)
measuredCpu=$(cut -d' ' -f2 "$work/measured" | best)
echo "measured: $(cut -d' ' -f2- "$work/loudness")"
awk -v pw="$plainWall" -v pc="$plainCpu" -v mw="$measuredWall" -v mc="$measuredCpu" -v n="$rounds" 'BEGIN {
    printf "fastest of %d         wall s    cpu s\n", n
    printf "without loudness:    %6.2f   %6.2f\n", pw, pc
    printf "with loudness:       %6.2f   %6.2f\n", mw, mc
    printf "ratio:               %6.3f   %6.3f   (aim: at most 1.1)\n", mw / pw, mc / pc
}'
