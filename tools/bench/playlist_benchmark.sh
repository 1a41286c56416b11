#!/usr/bin/env bash
# The playlist object over loopback through the site simulator: Open of the 1,000-entry
# playlist from the data feed and of the 45-video list scraped from three pages (wall time
# and peak memory, each in its own process), then the scraper's page cutting by page size.
# Usage: tools/bench/playlist_benchmark.sh [BUILD-DIR]   (an optimised build without
# sanitizers; by default one is configured in build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${RUNS:-5}

source "$ROOT/tools/bench/build.sh"
source "$ROOT/tools/site-simulator/background.sh"
bench_build playlist_benchmark "${1:-}"
BUILD=$BENCH_BUILD

WORK=$(mktemp -d)
trap 'kill "${SIMULATOR_PID:-}" 2>/dev/null; rm -rf "$WORK"' EXIT
start_site_simulator "$WORK"
PROXY=$SIMULATOR_PROXY

"$BUILD/bin/playlist_benchmark" open "http://www.youtube.com/view_play_list?p=PL1000BENCH0" "$PROXY" "$RUNS"
"$BUILD/bin/playlist_benchmark" open "http://www.youtube.com/view_play_list?p=PL45SCRAPE00" "$PROXY" "$RUNS"
"$BUILD/bin/playlist_benchmark" scrape
