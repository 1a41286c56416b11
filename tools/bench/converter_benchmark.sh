#!/usr/bin/env bash
# Times the converter against the ffmpeg program on the site simulator's long stream (12 minutes,
# H.264 + AAC), both writing 192 kbit/s 48 kHz stereo MP3, one run each, and prints the ratio.
#
# usage: tools/bench/converter_benchmark.sh [BUILD_DIR [INPUT]]
#   BUILD_DIR  an optimised build without sanitizers; by default one is configured in build-bench
#   INPUT      another file to convert; by default the simulator's long stream, made on first use
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/build.sh"
bench_build converter_benchmark "${1:-}"
build=$BENCH_BUILD
input=${2:-}
program="$build/bin/converter_benchmark"

if [[ -z $input ]]; then
    # The simulator's media store makes (and caches) the long stream of variant 18.
    input=$(cd "$here/../site-simulator" && python3 -c '
import types
from sitesim.media import MediaStore
video = types.SimpleNamespace(seconds=720.0, long=True, tone=440, level=0)
print(MediaStore().stream(video, "18"))')
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "input: $input ($(du -h "$input" | cut -f1))"
ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1 "$input"

# Wall time and processor time (user + system) of each: the machine may be shared, and
# processor time shows the work itself when other jobs compete for the cores.
TIMEFORMAT='%R %U %S'
measure() { { time "$@" >/dev/null 2>"$work/stderr"; } 2>&1 | tail -1; }
read -r ffWall ffUser ffSys < <(measure ffmpeg -nostdin -hide_banner -loglevel error -y -i "$input" -vn \
    -b:a 192k -ar 48000 -ac 2 "$work/ffmpeg.mp3")
read -r ourWall ourUser ourSys < <(measure "$program" "$input" "$work/converter.mp3")
[[ -s $work/converter.mp3 ]] || { echo "the converter wrote nothing" >&2; exit 1; }

awk -v fw="$ffWall" -v fc="$(awk -v u="$ffUser" -v s="$ffSys" 'BEGIN { print u + s }')" \
    -v ow="$ourWall" -v oc="$(awk -v u="$ourUser" -v s="$ourSys" 'BEGIN { print u + s }')" 'BEGIN {
    printf "                 wall s    cpu s\n"
    printf "ffmpeg program:  %6.2f   %6.2f\n", fw, fc
    printf "converter:       %6.2f   %6.2f\n", ow, oc
    printf "ratio:           %6.3f   %6.3f   (aim: at most 1.1)\n", ow / fw, oc / fc
}'
