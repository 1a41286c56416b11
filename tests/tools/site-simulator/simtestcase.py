"""Starts the site simulator for a test module and reads pages the way the resolver's readers do."""

import http.client
import json
import os
import re
import signal
import subprocess
import sys
import unittest
import urllib.parse

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SIMULATOR_DIR = os.path.join(ROOT, "tools", "site-simulator")
SIMULATOR = os.path.join(SIMULATOR_DIR, "simulator.py")
DEFAULT_SCENARIO = os.path.join(SIMULATOR_DIR, "scenarios", "default.json")
sys.path.insert(0, SIMULATOR_DIR)


class Reply:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers  # lower-case names
        self.body = body

    @property
    def text(self):
        return self.body.decode("utf-8", "replace")

    def json(self):
        return json.loads(self.body.decode("utf-8"))


class RunningSimulator:
    """One simulator process on a free port."""

    def __init__(self, scenario=None, extra=()):
        command = [sys.executable, SIMULATOR, "--port", "0", "--exit-with-parent"]
        if scenario:
            command += ["--scenario", scenario]
        command += list(extra)
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.fullmatch(r"listening 127\.0\.0\.1:(\d+)\n", line)
        if not match:
            if self.process.poll() is None:
                self.process.kill()
            _, errors = self.process.communicate()
            raise RuntimeError(f"simulator did not start: {line!r} {errors}")
        self.port = int(match.group(1))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)
        self.process.stdout.close()
        self.process.stderr.close()

    def _request(self, method, target, host, headers=None, body=None, timeout=30):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.putrequest(method, target, skip_host=True, skip_accept_encoding=True)
            connection.putheader("Host", host)
            for name, value in (headers or {}).items():
                connection.putheader(name, value)
            if body is not None:
                connection.putheader("Content-Length", str(len(body)))
            connection.endheaders(body)
            response = connection.getresponse()
            data = response.read()
            return Reply(response.status, {k.lower(): v for k, v in response.getheaders()}, data)
        finally:
            connection.close()

    def get(self, url, headers=None, timeout=30):
        """GET through the simulator as a proxy (absolute-form target)."""
        host = urllib.parse.urlsplit(url).netloc
        return self._request("GET", url, host, headers, timeout=timeout)

    def get_origin(self, target, host, headers=None):
        """GET with an origin-form target and the given Host header."""
        return self._request("GET", target, host, headers)

    def control(self, path, method="GET", body=None):
        reply = self._request(method, "http://simulator.control" + path, "simulator.control",
                              body=body.encode("utf-8") if isinstance(body, str) else body)
        return reply

    def log(self, **filters):
        query = ("?" + urllib.parse.urlencode(filters)) if filters else ""
        return self.control("/log" + query).json()


class SimulatorTestCase(unittest.TestCase):
    scenario = None

    @classmethod
    def setUpClass(cls):
        cls.sim = RunningSimulator(cls.scenario)

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        # Every test starts from the class's scenario, an empty log and no run-time faults.
        path = urllib.parse.quote(self.scenario or DEFAULT_SCENARIO)
        self.assertEqual(self.sim.control(f"/scenario?path={path}").status, 200)
        reply = self.sim.control("/reset")
        self.assertEqual(reply.status, 200, reply.text)


# -- the readers' text rules, as the resolver applies them ----------------------------------------


def ascii_upper(text):
    # Only a-z change, so that positions in the upper-cased copy are positions in the text.
    return text.translate(ASCII_UPPER)


ASCII_UPPER = {c: c - 32 for c in range(ord("a"), ord("z") + 1)}


def text_between(text, start, end):
    upper = ascii_upper(text)
    i = upper.find(ascii_upper(start))
    if i < 0:
        return ""
    i += len(start)
    j = upper.find(ascii_upper(end), i)
    return text[i:j] if j >= 0 else ""


def decode_entities(text):
    for entity, char in (("&amp;", "&"), ("&quot;", '"'), ("&#039;", "'"), ("&lt;", "<"), ("&gt;", ">")):
        text = text.replace(entity, char)
    return text


def url_param(text, name):
    i = text.find(f"?{name}=")
    if i < 0:
        i = text.find(f"&{name}=")
    if i < 0:
        return ""
    value = text[i + len(name) + 2:]
    value = value.split("&", 1)[0] if "&" in value else value.split("#", 1)[0]
    return urllib.parse.unquote_plus(value, encoding="utf-8", errors="replace")


def leading_int(text):
    match = re.match(r"\s*([+-]?\d+)", text)
    return int(match.group(1)) if match else 0


def scrape_items(page, base, items=None):
    """Adds the entries of one list page to `items`: (address, title, duration), cut and paired as the
    scraper does; a page ends at an entry equal to the list's first one."""
    items = [] if items is None else items
    marker = "<a id=\"video-short-title-"
    while True:
        run_time = text_between(page, "<span id=\"video-run-time-", "</span>")
        clock = run_time[run_time.rfind(">") + 1:]
        if re.fullmatch(r"\d+:\d\d:\d\d", clock):  # an hour long
            hours, mins, secs = (int(part) for part in clock.split(":"))
            duration = hours * 3600 + mins * 60 + secs
        else:
            minutes = text_between(run_time, ">", ":")
            duration = leading_int(minutes) * 60 + leading_int(run_time[-2:])
        link = text_between(page, marker, "</a>")
        href = text_between(link, "href=\"", "\"")
        if not href:
            break
        address = base + href
        if items and address == items[0][0]:
            break
        items.append((address, decode_entities(text_between(link, "title=\"", "\"")), duration))
        at = page.find(marker)
        if at < 0:
            break
        page = page[at + len(link):]
    return items


def scrape_list(fetch, address, paging, base="http://www.youtube.com", max_pages=20):
    """Reads a video list over its pages like the scraper: `paging` is "page", "start" or "same".
    Returns (entries, pages read, announced count)."""
    text = fetch(address)
    expected = leading_int(text_between(text, "<span name=\"channel-box-item-count\">", "</span>"))
    items, pages = [], 1
    while pages <= max_pages:
        before = len(items)
        scrape_items(text, base, items)
        if len(items) == before or (expected and len(items) >= expected):
            break
        pages += 1
        if paging == "page":
            text = fetch(f"{address}&page={pages}")
        elif paging == "start":
            text = fetch(f"{address}&start={len(items)}")
        else:
            text = fetch(address)
    return items, pages, expected
