"""The HTTP side: origin server and proxy on one port, faults and ranges applied while the answer is sent."""

import os
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import control, hosts
from .faults import FaultRules, changed_file, transform_body
from .markup import html_escape
from .media import MediaStore
from .requestlog import RequestLog
from .response import error_page, html_page, reason_phrase
from .router import Router, host_roles
from .scenario import Scenario, load_file

CHUNK = 16 * 1024


class SimulatorState:
    """Everything the request threads share: scenario, faults, log, media store."""

    def __init__(self, scenario_path, media_dir=None, log_path=None):
        self.media = MediaStore(media_dir)
        self.faults = FaultRules()
        self.log = RequestLog(log_path)
        self.stopping = threading.Event()
        self.toggles = {}
        self.port = 0
        self.scenario = None
        self.router = Router(self)
        self.load(load_file(scenario_path))

    def load(self, scenario):
        # The rules are checked before anything changes, so a bad scenario leaves the old one in place.
        self.faults.replace_scenario_rules(scenario.faults)
        self.scenario = scenario
        self.toggles = {}

    def reload(self):
        """The current scenario as it was loaded: from its file again, or from the posted text."""
        current = self.scenario
        if current.source and os.path.isfile(current.source):
            self.load(load_file(current.source))
        else:
            rebuilt = Scenario(current.raw, source=current.source)
            rebuilt.name = current.name
            self.load(rebuilt)


def parse_range(header, total):
    """(first, last) of a single "bytes=" range, None when the header is not one, "unsatisfiable" when outside."""
    if not header.startswith("bytes=") or "," in header:
        return None
    first_text, _, last_text = header[len("bytes="):].strip().partition("-")
    try:
        if first_text == "":
            suffix = int(last_text)
            if suffix <= 0:
                return "unsatisfiable"
            return max(total - suffix, 0), total - 1
        first = int(first_text)
        last = int(last_text) if last_text else total - 1
    except ValueError:
        return None
    if first >= total or last < first:
        return "unsatisfiable"
    return first, min(last, total - 1)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "SiteSimulator/1.0"
    sys_version = ""
    timeout = 300

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    @property
    def state(self):
        return self.server.state

    def do_GET(self):
        self._serve(send_body=True)

    def do_HEAD(self):
        self._serve(send_body=False)

    def do_POST(self):
        host, path, query, _ = self._target()
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        if host == hosts.CONTROL_HOST:
            self._control("POST", path, query, body)
        else:
            self._simple(405, "Only GET and HEAD are answered here.")

    def do_CONNECT(self):
        self._simple(502, "This proxy opens no tunnels and forwards nothing.")

    # -- request target ------------------------------------------------------------------------

    def _target(self):
        """(host, path, query, absolute url) of the request, from an absolute target or the Host header."""
        raw = self.path.encode("latin-1", "replace").decode("utf-8", "replace")
        if raw[:7].lower() == "http://":
            parts = urllib.parse.urlsplit(raw)
            return (parts.hostname or "").lower(), parts.path or "/", parts.query, raw
        if "://" in raw.split("?", 1)[0]:
            return "", raw, "", raw
        host_header = self.headers.get("Host", "")
        host = host_header.rsplit(":", 1)[0] if host_header.count(":") == 1 else host_header
        path, _, query = raw.partition("?")
        path = path.split("#", 1)[0]
        return host.lower(), path or "/", query, f"http://{host_header}{raw}"

    def _simple(self, status, message):
        page = error_page(status, message)
        self._write_head(status, page.content_type, len(page.body), close=True)
        self.wfile.write(page.body)

    def _write_head(self, status, content_type, length, close=False, extra=()):
        lines = [f"HTTP/1.1 {status} {reason_phrase(status)}",
                 f"Server: {self.server_version}", f"Date: {self.date_time_string()}",
                 f"Content-Type: {content_type}"]
        if length is not None:
            lines.append(f"Content-Length: {length}")
        lines += [f"{name}: {value}" for name, value in extra]
        if close:
            lines.append("Connection: close")
            self.close_connection = True
        data = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1", "replace")
        self.wfile.write(data)
        return len(data)

    # -- control channel -----------------------------------------------------------------------

    def _control(self, method, path, query, body):
        status, payload = control.handle(self.state, method, path, query, body)
        self._write_head(status, "application/json; charset=utf-8", len(payload))
        self.wfile.write(payload)

    # -- the site ------------------------------------------------------------------------------

    def _serve(self, send_body):
        host, path, query, url = self._target()
        if host == hosts.CONTROL_HOST:
            self._control(self.command, path, query, b"")
            return
        state = self.state
        headers = {name.lower(): value for name, value in self.headers.items()}
        entry = state.log.begin(self.command, url, host, path + ("?" + query if query else ""), headers,
                                self.client_address[0])
        try:
            if not host_roles(state.scenario, host):
                response = error_page(502, f"The host {host or '(none)'} is not part of the simulated site; "
                                           "nothing is forwarded.", kind="unknown_host")
            else:
                response = state.router.route(host, path, query)
            entry["kind"], entry["item"], entry["fmt"] = response.kind, response.item, response.fmt
            effects, ids = state.faults.take({"item": response.item, "kind": response.kind, "host": host,
                                              "target": entry["target"], "fmt": response.fmt})
            entry["faults"] = ids
            self._answer(response, effects, entry, send_body)
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
            entry["client_closed"] = True
            self.close_connection = True
        finally:
            state.log.end(entry)

    def _stall(self, seconds):
        self.state.stopping.wait(seconds)

    def _answer(self, response, effects, entry, send_body):
        if effects.get("reset"):
            # An abortive close: the client sees a reset connection and no answer at all.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            self.connection.close()
            return
        if effects.get("stall_after") == -1 and effects.get("stall"):
            self._stall(effects["stall"])

        status, content_type, body, source = response.status, response.content_type, response.body, response.file
        extra = list(response.headers)
        if "redirect" in effects:
            status, source = 302, ""
            extra.append(("Location", effects["redirect"]))
            body = html_page(302, "302 Found", f"<a href=\"{html_escape(effects['redirect'])}\">moved</a>").body
        elif "status" in effects:
            status, source = effects["status"], ""
            body = (effects["body"].encode("utf-8") if "body" in effects
                    else error_page(status, f"Simulated error {status}.").body)
            content_type = response.content_type if "body" in effects else "text/html; charset=utf-8"
        elif "body" in effects:
            body, source = effects["body"].encode("utf-8"), ""
        if effects.get("empty"):
            body, source = b"", ""
        if "content_type" in effects:
            content_type = effects["content_type"]
        if not source:
            body = transform_body(body, content_type, effects, self.server.server_address[1])

        range_header = self.headers.get("Range", "")
        honour_range = (range_header and response.rangeable and status == 200
                        and not effects.get("ignore_range"))
        if honour_range and "range_total" in effects:
            # The stream changed on the server between the first request and this one.
            source, body = "", changed_file(effects["range_total"])
        total = os.path.getsize(source) if source else len(body)
        first, length = 0, total
        if honour_range:
            wanted = parse_range(range_header.strip(), total)
            if wanted == "unsatisfiable":
                status, source, body, first, length = 416, "", b"", 0, 0
                extra.append(("Content-Range", f"bytes */{total}"))
            elif wanted:
                start = min(max(wanted[0] + effects.get("range_shift", 0), 0), wanted[1])
                status, first, length = 206, start, wanted[1] - start + 1
                extra.append(("Content-Range", f"bytes {start}-{wanted[1]}/{total}"))
        if response.rangeable and status in (200, 206):
            extra.append(("Accept-Ranges", "bytes"))

        no_length = effects.get("no_length", False)
        entry["status"] = status
        entry["content_length"] = None if no_length else length
        self._write_head(status, content_type, None if no_length else length, close=no_length, extra=extra)
        if not send_body:
            entry["completed"] = True
            return
        completed = self._write_body(source, body, first, length, effects, entry)
        entry["completed"] = completed

    def _write_body(self, source, body, first, length, effects, entry):
        """Sends `length` bytes from `first`; returns False when a drop fault ended the answer early."""
        log = self.state.log
        drop_after = effects.get("drop_after")
        limit = length if drop_after is None else min(max(drop_after, 0), length)
        stall, stall_after = effects.get("stall"), effects.get("stall_after", 0)
        rate = effects.get("rate")
        shaped = bool(rate) or (stall and stall_after >= 0)
        handle = open(source, "rb") if source else None
        try:
            if not shaped:
                if handle:
                    sent = self.connection.sendfile(handle, offset=first, count=limit) if limit else 0
                    log.add_bytes(entry, sent)
                else:
                    self.wfile.write(body[first:first + limit])
                    log.add_bytes(entry, limit)
            else:
                self._write_shaped(handle, body, first, limit, stall, stall_after, rate, entry)
        finally:
            if handle:
                handle.close()
        if limit < length:
            # The connection drops in the middle of the body, as a broken transfer does.
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return False
        return True

    def _write_shaped(self, handle, body, first, limit, stall, stall_after, rate, entry):
        log = self.state.log
        if handle:
            handle.seek(first)
        chunk = max(1, min(CHUNK, rate // 20)) if rate else CHUNK
        offset, started = 0, time.monotonic()
        stalled = not stall
        while offset < limit:
            if not stalled and offset >= stall_after:
                self._stall(stall)
                stalled = True
                started = time.monotonic() - (offset / rate if rate else 0)
            size = min(chunk, limit - offset)
            if not stalled:
                size = min(size, stall_after - offset)
            data = handle.read(size) if handle else body[first + offset:first + offset + size]
            if not data:
                break
            self.wfile.write(data)
            offset += len(data)
            log.add_bytes(entry, len(data))
            if rate:
                ahead = offset / rate - (time.monotonic() - started)
                if ahead > 0:
                    self.state.stopping.wait(ahead)
        if not stalled:
            self._stall(stall)


class SimulatorServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, address, state, verbose=False):
        super().__init__(address, Handler)
        self.state = state
        self.verbose = verbose
        state.port = self.server_address[1]

    def handle_error(self, request, client_address):
        # Clients that hang up (a cancelled download, a closed keep-alive connection) are
        # part of normal work, not errors worth a traceback.
        error = sys.exc_info()[1]
        if isinstance(error, (ConnectionResetError, BrokenPipeError, ConnectionAbortedError)):
            return
        super().handle_error(request, client_address)
