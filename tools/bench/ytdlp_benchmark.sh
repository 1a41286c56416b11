#!/usr/bin/env bash
# Sonvale with the yt-dlp engine against the yt-dlp program on the same five four-minute
# media pages of the simulated site, each turned into a 192 kbps MP3: the program (offscreen,
# the pages and "autostartdownload" on its command line, timed until the fifth MP3 carries
# its tags) and `yt-dlp -x --audio-format mp3 --audio-quality 192K` on the five pages,
# interleaved, RUNS times each; prints every time, the medians and their ratio.
# Usage: tools/bench/ytdlp_benchmark.sh [BUILD-DIR]   (an optimised build without sanitizers;
# by default one is configured in build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-3}

source "$ROOT/tools/bench/build.sh"
bench_build Sonvale "${1:-}"
BUILD=$BENCH_BUILD
ninja -C "$BUILD" Sonvale VidrakeYtdlp Vidrake Kalvex Tagrelle regsvr regvalue >/dev/null

WORK=$(mktemp -d)
trap 'kill "${SIMULATOR_PID:-}" "${SONVALE_PID:-}" 2>/dev/null; rm -rf "$WORK"' EXIT
python3 "$ROOT/tools/site-simulator/simulator.py" --port 0 --exit-with-parent \
    --scenario "$ROOT/tools/bench/ytdlp-benchmark.json" >"$WORK/simulator.out" 2>"$WORK/simulator.err" &
SIMULATOR_PID=$!
for _ in $(seq 50); do grep -q '^listening' "$WORK/simulator.out" 2>/dev/null && break; sleep 0.1; done
PROXY=$(sed -n 's/^listening //p' "$WORK/simulator.out")
export VARNELO_REGISTRY="$WORK/registry.db" HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
for library in Vidrake VidrakeYtdlp Kalvex Tagrelle; do "$BUILD/bin/regsvr" "$BUILD/bin/$library.so" >/dev/null; done
settings='SOFTWARE\Varnelo\Sonvale'
"$BUILD/bin/regvalue" "$settings" SiteEngine sz yt-dlp
"$BUILD/bin/regvalue" "$settings" Proxy dword 1
"$BUILD/bin/regvalue" "$settings" Address sz "${PROXY%:*}"
"$BUILD/bin/regvalue" "$settings" Port sz "${PROXY##*:}"
# The 192 kbps MP3 preset.
"$BUILD/bin/regvalue" "$settings" Preset dword 1

pages=()
for n in 1 2 3 4 5; do
    pages+=("http://clips.today.example/v/vidFour000$n")
    # The media are made once, outside the timings.
    curl -s -x "$PROXY" -o /dev/null "http://clips.today.example/media/vidFour000$n.mp4"
done

# Five MP3 files whose ID3 tag (at their start, where grep stops) holds a title and a picture;
# grep rather than a Python reader, so that polling costs the run next to nothing.
all_tagged() {
    local count=0 file
    for file in "$1"/*.mp3; do
        [[ -f $file ]] || continue
        grep -aq TIT2 "$file" && grep -aq APIC "$file" && count=$((count + 1))
    done
    ((count == 5))
}

program() {
    local out=$1
    mkdir -p "$out"
    "$BUILD/bin/regvalue" "$settings" LastOutputFolder sz "$out"
    local start
    start=$(date +%s.%N)
    "$BUILD/bin/Sonvale" "${pages[@]}" autostartdownload >"$WORK/sonvale.out" 2>&1 &
    SONVALE_PID=$!
    # The result message waits for a click offscreen: the run is over once the fifth MP3 is tagged.
    until all_tagged "$out"; do
        kill -0 "$SONVALE_PID" 2>/dev/null || { cat "$WORK/sonvale.out" >&2; exit 1; }
        sleep 0.2
    done
    echo "$(date +%s.%N) - $start" | bc
    kill "$SONVALE_PID" 2>/dev/null || true
    wait "$SONVALE_PID" 2>/dev/null || true
}

ytdlp() {
    local out=$1 start
    mkdir -p "$out"
    start=$(date +%s.%N)
    yt-dlp --ignore-config --quiet --no-warnings --proxy "http://$PROXY" -x --audio-format mp3 \
        --audio-quality 192K -o "$out/%(title)s.%(ext)s" "${pages[@]}"
    echo "$(date +%s.%N) - $start" | bc
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "yt-dlp $(yt-dlp --version) ($(command -v yt-dlp)); five pages of about 4 minutes, 192 kbps MP3"
for run in $(seq "$RUNS"); do
    # Interleaved, the order turned every run, so that neither side always runs on a warmer cache.
    if ((run % 2)); then
        p=$(program "$WORK/program$run"); y=$(ytdlp "$WORK/ytdlp$run")
    else
        y=$(ytdlp "$WORK/ytdlp$run"); p=$(program "$WORK/program$run")
    fi
    echo "run $run: Sonvale with the yt-dlp engine ${p} s, yt-dlp -x ${y} s"
    echo "$p" >>"$WORK/program.all"
    echo "$y" >>"$WORK/ytdlp.all"
    rm -rf "$WORK/program$run" "$WORK/ytdlp$run"
done
P=$(median <"$WORK/program.all")
Y=$(median <"$WORK/ytdlp.all")
awk -v p="$P" -v y="$Y" 'BEGIN {
    printf "median: Sonvale %.2f s, yt-dlp -x %.2f s; ratio %.2f (goal: at most 1.10)\n", p, y, p / y }'
