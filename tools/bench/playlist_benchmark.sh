#!/usr/bin/env bash
# The playlist object over loopback through the site simulator: Open of the 1,000-entry
# playlist from the data feed and of the 45-video list scraped from three pages (wall time
# and peak memory, each in its own process), then the scraper's page cutting by page size.
# Usage: tools/bench/playlist_benchmark.sh [BUILD-DIR]   (an optimised build without
# sanitizers; by default one is configured in build-playlist/release)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build-playlist/release}
RUNS=${RUNS:-5}

if [[ ! -x $BUILD/bin/playlist_benchmark ]]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELO_SANITIZE=OFF >/dev/null
    ninja -C "$BUILD" playlist_benchmark >/dev/null
fi

WORK=$(mktemp -d)
python3 "$ROOT/tools/site-simulator/simulator.py" --port 0 --exit-with-parent >"$WORK/sim.out" 2>"$WORK/sim.err" &
SIM=$!
trap 'kill $SIM 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do grep -q listening "$WORK/sim.out" && break; sleep 0.1; done
PROXY=127.0.0.1:$(sed -n 's/listening 127.0.0.1://p' "$WORK/sim.out")

"$BUILD/bin/playlist_benchmark" open "http://www.youtube.com/view_play_list?p=PL1000BENCH0" "$PROXY" "$RUNS"
"$BUILD/bin/playlist_benchmark" open "http://www.youtube.com/view_play_list?p=PL45SCRAPE00" "$PROXY" "$RUNS"
"$BUILD/bin/playlist_benchmark" scrape
