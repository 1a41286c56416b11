#!/usr/bin/env bash
# The page text helpers on one mebibyte of input: entity decoding of "&amp;" repeated
# against plain text, a video page's title made of entities, reserved escapes of an address.
# Usage: tools/bench/text_benchmark.sh [BUILD-DIR]   (an optimised build without sanitizers;
# by default one is configured in build-bench)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

source "$ROOT/tools/bench/build.sh"
bench_build text_benchmark "${1:-}"
"$BENCH_BUILD/bin/text_benchmark" "${RUNS:-5}"
