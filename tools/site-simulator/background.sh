# Sourced by scripts: starts the site simulator in the background for the calling script.
#
#   source tools/site-simulator/background.sh
#   start_site_simulator "$WORK"      # sets SIMULATOR_PID and SIMULATOR_PROXY (127.0.0.1:PORT)
#
# The simulator stops with the calling script (--exit-with-parent); "$WORK/simulator.out"
# and "$WORK/simulator.err" keep what it printed.

start_site_simulator() {
    local work=$1
    local here
    here=$(dirname "${BASH_SOURCE[0]}")
    python3 "$here/simulator.py" --port 0 --exit-with-parent >"$work/simulator.out" 2>"$work/simulator.err" &
    SIMULATOR_PID=$!
    for _ in $(seq 50); do
        grep -q '^listening' "$work/simulator.out" 2>/dev/null && break
        sleep 0.1
    done
    SIMULATOR_PROXY=$(sed -n 's/^listening //p' "$work/simulator.out")
    if [[ -z $SIMULATOR_PROXY ]]; then
        echo "the site simulator did not start: $(cat "$work/simulator.err")" >&2
        return 1
    fi
}
