#!/usr/bin/env bash
# Save of the simulator's long stream by the video object against `curl -o` of the same
# address through the same simulator, in one run: wall time and peak memory of each.
# Usage: tools/bench/save_benchmark.sh [BUILD-DIR]   (an optimised build without sanitizers;
# by default one is configured in build-video/release)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-video/release}
RUNS=${RUNS:-3}
PAGE="http://www.youtube.com/watch?v=vidLong0001"

if [[ ! -x $BUILD/bin/save_benchmark ]]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELO_SANITIZE=OFF >/dev/null
    ninja -C "$BUILD" save_benchmark >/dev/null
fi

WORK=$(mktemp -d)
python3 "$ROOT/tools/site-simulator/simulator.py" --port 0 --exit-with-parent >"$WORK/sim.out" 2>"$WORK/sim.err" &
SIM=$!
trap 'kill $SIM 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do grep -q listening "$WORK/sim.out" && break; sleep 0.1; done
PROXY=127.0.0.1:$(sed -n 's/listening 127.0.0.1://p' "$WORK/sim.out")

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
