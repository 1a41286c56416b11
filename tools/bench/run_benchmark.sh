#!/usr/bin/env bash
# A whole conversion run, offscreen, of the ten short videos (30 to 60 s) of one playlist to
# 192 kbps MP3 against a shell loop doing the same work per video with `curl -o` and the
# ffmpeg program; prints both times, their ratio and what the run's converter poll cost.
# Usage: tools/bench/run_benchmark.sh [BUILD-DIR]   (an optimised build without sanitizers;
# by default one is configured in build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-3}
LIST="http://www.youtube.com/view_play_list?p=PLBENCHTEN1"

source "$ROOT/tools/bench/build.sh"
bench_build run_benchmark "${1:-}"
BUILD=$BENCH_BUILD
ninja -C "$BUILD" Vidrake Kalvex Tagrelle regsvr >/dev/null

WORK=$(mktemp -d)
trap 'kill "${SIMULATOR_PID:-}" 2>/dev/null; rm -rf "$WORK"' EXIT
python3 "$ROOT/tools/site-simulator/simulator.py" --port 0 --exit-with-parent \
    --scenario "$ROOT/tools/bench/run-benchmark.json" >"$WORK/simulator.out" 2>"$WORK/simulator.err" &
SIMULATOR_PID=$!
for _ in $(seq 50); do grep -q '^listening' "$WORK/simulator.out" 2>/dev/null && break; sleep 0.1; done
PROXY=$(sed -n 's/^listening //p' "$WORK/simulator.out")
export VARNELO_REGISTRY="$WORK/registry.db" HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
for library in Vidrake Kalvex Tagrelle; do "$BUILD/bin/regsvr" "$BUILD/bin/$library.so" >/dev/null; done

# What the loop downloads: the variant the 192 kbps preset asks for ("&fmt=34").
streams=()
for n in 001 002 003 004 005 006 007 008 009 010; do
    id="vidBench$n"
    token=$(curl -s -x "$PROXY" "http://www.youtube.com/get_video_info?video_id=$id" |
        python3 -c 'import sys, urllib.parse; print(urllib.parse.parse_qs(sys.stdin.read())["token"][0])')
    streams+=("http://youtube.com/get_video?video_id=$id&t=$token&fmt=34")
    curl -s -x "$PROXY" -o /dev/null "${streams[-1]}" # made once, outside the timings
done

loop() {
    local out=$1 i=0
    mkdir -p "$out"
    for stream in "${streams[@]}"; do
        i=$((i + 1))
        curl -s -x "$PROXY" -o "$out/$i.flv" "$stream"
        ffmpeg -nostdin -loglevel error -y -i "$out/$i.flv" -vn -c:a libmp3lame -b:a 192k -ar 48000 -ac 2 \
            "$out/$i.mp3"
        rm -f "$out/$i.flv"
    done
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for run in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    loop "$WORK/loop$run"
    loopSeconds=$(echo "$(date +%s.%N) - $start" | bc)
    result=$("$BUILD/bin/run_benchmark" run "$PROXY" "$LIST" "$WORK/run$run")
    runSeconds=$(sed -n 's/^run: [0-9]* videos in \([0-9.]*\) s.*/\1/p' <<<"$result")
    poll=$(sed -n 's/.*the poll waited \([0-9.]*\) s in all.*/\1/p' <<<"$result")
    echo "run $run: shell loop ${loopSeconds} s; $result"
    echo "$loopSeconds" >>"$WORK/loop.all"
    echo "$runSeconds" >>"$WORK/run.all"
    echo "$poll" >>"$WORK/poll.all"
    rm -rf "$WORK/loop$run" "$WORK/run$run"
done
LOOP=$(median <"$WORK/loop.all")
RUN=$(median <"$WORK/run.all")
POLL=$(median <"$WORK/poll.all")
echo "median: shell loop $LOOP s, run $RUN s, of which the poll waited $POLL s"
awk -v l="$LOOP" -v r="$RUN" -v p="$POLL" 'BEGIN {
    printf "ratio run / loop: %.2f; difference %.2f s, %.2f s a video, of which the poll %.2f s a video " \
           "(goal: at most the poll, at most 0.5 s a video above the loop)\n", r / l, r - l, (r - l) / 10, p / 10 }'
