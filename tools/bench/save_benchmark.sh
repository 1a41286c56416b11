#!/usr/bin/env bash
# Save of the simulator's long stream by the video object against `curl -o` of the same
# address through the same simulator, in one run: wall time and peak memory of each.
# Usage: tools/bench/save_benchmark.sh [BUILD-DIR]   (an optimised build without sanitizers;
# by default one is configured in build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-3}
PAGE="http://www.youtube.com/watch?v=vidLong0001"

source "$ROOT/tools/bench/build.sh"
source "$ROOT/tools/site-simulator/background.sh"
bench_build save_benchmark "${1:-}"
BUILD=$BENCH_BUILD

WORK=$(mktemp -d)
trap 'kill "${SIMULATOR_PID:-}" 2>/dev/null; rm -rf "$WORK"' EXIT
start_site_simulator "$WORK"
PROXY=$SIMULATOR_PROXY

# The stream address with its token, as the video object resolves it (also makes the
# simulator generate the stream once, outside the timings).
TOKEN=$(curl -s -x "$PROXY" "http://www.youtube.com/get_video_info?video_id=vidLong0001" |
    python3 -c 'import sys, urllib.parse; print(urllib.parse.parse_qs(sys.stdin.read())["token"][0])')
STREAM="http://youtube.com/get_video?video_id=vidLong0001&t=$TOKEN"
curl -s -x "$PROXY" -o /dev/null "$STREAM"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for run in $(seq "$RUNS"); do
    /usr/bin/time -o "$WORK/curl.time" -f "%e %M" curl -s -x "$PROXY" -o "$WORK/curl.mp4" "$STREAM"
    /usr/bin/time -o "$WORK/save.time" -f "%e %M" \
        "$BUILD/bin/save_benchmark" "$PROXY" "$PAGE" "$WORK/save.mp4" >"$WORK/save.out"
    read -r curlSeconds curlPeak <"$WORK/curl.time"
    read -r saveSeconds savePeak <"$WORK/save.time"
    cmp -s "$WORK/curl.mp4" "$WORK/save.mp4" || { echo "run $run: files differ" >&2; exit 1; }
    echo "run $run: curl -o ${curlSeconds} s (peak RSS ${curlPeak} KB), Save process ${saveSeconds} s" \
        "(peak RSS ${savePeak} KB); $(cat "$WORK/save.out")"
    echo "$curlSeconds" >>"$WORK/curl.all"
    echo "$saveSeconds" >>"$WORK/save.all"
    rm -f "$WORK/curl.mp4" "$WORK/save.mp4"
done
CURL=$(median <"$WORK/curl.all")
SAVE=$(median <"$WORK/save.all")
echo "stream: $(echo "$STREAM" | sed 's/&t=.*//') ($RUNS runs, files identical each time)"
echo "median wall time: curl -o $CURL s, Save $SAVE s (whole process: start, resolution, probe, download)"
awk -v c="$CURL" -v s="$SAVE" 'BEGIN { printf "ratio Save / curl: %.2f (target at most 1.20)\n", s / c }'
