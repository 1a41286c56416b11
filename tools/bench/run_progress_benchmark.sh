#!/usr/bin/env bash
# The conversion run's handling of the video object's progress events (the percentage in the
# process window, pumped events, the Stop check) during the download of the simulator's long
# stream, offscreen, against Save alone; and how late the event loop gets meanwhile.
# Usage: tools/bench/run_progress_benchmark.sh [BUILD-DIR]   (an optimised build without
# sanitizers; by default one is configured in build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PAGE="http://www.youtube.com/watch?v=vidLong0001"

source "$ROOT/tools/bench/build.sh"
source "$ROOT/tools/site-simulator/background.sh"
bench_build run_benchmark "${1:-}"
BUILD=$BENCH_BUILD
ninja -C "$BUILD" Vidrake Kalvex Tagrelle regsvr >/dev/null

WORK=$(mktemp -d)
trap 'kill "${SIMULATOR_PID:-}" 2>/dev/null; rm -rf "$WORK"' EXIT
start_site_simulator "$WORK"
export VARNELO_REGISTRY="$WORK/registry.db" HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
for library in Vidrake Kalvex Tagrelle; do "$BUILD/bin/regsvr" "$BUILD/bin/$library.so" >/dev/null; done

# The stream is made once, outside the timings.
"$BUILD/bin/run_benchmark" progress "$SIMULATOR_PROXY" "$PAGE" "$WORK" >/dev/null 2>&1 || true
"$BUILD/bin/run_benchmark" progress "$SIMULATOR_PROXY" "$PAGE" "$WORK" 2>/dev/null
