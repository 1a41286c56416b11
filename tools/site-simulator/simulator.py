#!/usr/bin/env python3
"""Starts the simulated video site on 127.0.0.1 and serves it until SIGTERM or SIGINT."""

import argparse
import os
import signal
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from sitesim.media import default_directory  # noqa: E402
from sitesim.scenario import ScenarioError  # noqa: E402
from sitesim.server import SimulatorServer, SimulatorState  # noqa: E402

DEFAULT_SCENARIO = os.path.join(HERE, "scenarios", "default.json")


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Simulated video site: origin server and HTTP proxy on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 or none picks a free one")
    parser.add_argument("--scenario", default=DEFAULT_SCENARIO, help="scenario file (JSON)")
    parser.add_argument("--log", default=None, help="also append every request as a JSON line to this file")
    parser.add_argument("--media-dir", default=None,
                        help=f"cache of generated streams and pictures (default {default_directory()})")
    parser.add_argument("--exit-with-parent", action="store_true",
                        help="stop when the process that started the simulator goes away")
    parser.add_argument("--verbose", action="store_true", help="print every request on stderr")
    return parser.parse_args(argv)


def watch_parent(stop):
    parent = os.getppid()
    while not stop.wait(1.0):
        if os.getppid() != parent:
            stop.set()


def main(argv):
    args = parse_arguments(argv)
    try:
        state = SimulatorState(args.scenario, args.media_dir, args.log)
    except (ScenarioError, ValueError) as error:
        print(f"site simulator: {error}", file=sys.stderr)
        return 2
    try:
        server = SimulatorServer(("127.0.0.1", args.port), state, verbose=args.verbose)
    except OSError as error:
        print(f"site simulator: cannot listen on 127.0.0.1:{args.port}: {error.strerror}", file=sys.stderr)
        return 1

    stop = threading.Event()
    for signum in (signal.SIGTERM, signal.SIGINT):
        signal.signal(signum, lambda *_: stop.set())
    if args.exit_with_parent:
        threading.Thread(target=watch_parent, args=(stop,), daemon=True).start()
    serving = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
    serving.start()

    print(f"listening 127.0.0.1:{server.server_address[1]}", flush=True)
    while not stop.wait(0.5):
        pass
    state.stopping.set()
    server.shutdown()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
