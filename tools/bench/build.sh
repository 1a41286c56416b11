# Sourced by the benchmark scripts: an optimised build without sanitizers, shared by all of
# them (build-bench unless the script was given another folder).
#
#   source tools/bench/build.sh
#   bench_build TARGET [BUILD-DIR]      # sets BENCH_BUILD; builds TARGET when it is missing

bench_build() {
    local target=$1
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    BENCH_BUILD=${2:-$root/build-bench}
    if [[ ! -x $BENCH_BUILD/bin/$target ]]; then
        cmake -S "$root" -B "$BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNELO_SANITIZE=OFF >/dev/null
        ninja -C "$BENCH_BUILD" "$target" >/dev/null
    fi
}
