"""Fault rules: drops, stalls, missing lengths, rate caps, error statuses and damaged pages and feeds."""

import http.client
import json
import os
import socket
import tempfile
import time
import unittest
import xml.parsers.expat

from simtestcase import DEFAULT_SCENARIO, RunningSimulator, SimulatorTestCase, url_param

SITE = "http://www.youtube.com"
FEED = "http://gdata.youtube.com/feeds/api/playlists/PL120ENTRIES?max-results=50&start-index=1"


def raw_get(port, url, timeout=10):
    """Reads an answer byte by byte off the socket: (head, body, closed by the server)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        host = url.split("/")[2]
        connection.sendall(f"GET {url} HTTP/1.1\r\nHost: {host}\r\n\r\n".encode())
        data = b""
        closed = False
        while True:
            try:
                block = connection.recv(65536)
            except ConnectionResetError:
                closed = True
                break
            if not block:
                closed = True
                break
            data += block
            head, _, body = data.partition(b"\r\n\r\n")
            if b"\r\n\r\n" in data and b"content-length:" in head.lower():
                length = int(head.lower().split(b"content-length:")[1].split(b"\r\n")[0])
                if len(body) >= length:
                    break
        head, _, body = data.partition(b"\r\n\r\n")
        return head.decode("latin-1"), body, closed


class FaultTest(SimulatorTestCase):
    def stream_url(self, vid="vidOk000001", fmt="18"):
        info = self.sim.get(f"{SITE}/get_video_info?video_id={vid}").text
        return f"http://youtube.com/get_video?video_id={vid}&t={url_param('?' + info, 'token')}&fmt={fmt}"

    def fault(self, query):
        reply = self.sim.control(f"/faults?{query}")
        self.assertEqual(reply.status, 200, reply.text)
        return reply.json()

    def test_range_shift_answers_a_range_that_starts_later(self):
        url = self.stream_url()
        whole = self.sim.get(url).body
        self.fault("kind=stream&range_shift=1000")
        self.assertEqual(self.sim.get(url).body, whole)  # a request without a range is whole
        reply = self.sim.get(url, headers={"Range": "bytes=307200-"})
        self.assertEqual(reply.status, 206)
        self.assertEqual(reply.headers["content-range"], f"bytes 308200-{len(whole) - 1}/{len(whole)}")
        self.assertEqual(reply.body, whole[308200:])

    def test_range_total_answers_a_range_of_another_file(self):
        url = self.stream_url()
        whole = self.sim.get(url).body
        self.fault("kind=stream&range_total=400000")
        self.assertEqual(self.sim.get(url).body, whole)
        reply = self.sim.get(url, headers={"Range": "bytes=307200-"})
        self.assertEqual(reply.status, 206)
        self.assertEqual(reply.headers["content-range"], "bytes 307200-399999/400000")
        self.assertEqual(len(reply.body), 400000 - 307200)
        self.assertNotEqual(reply.body, whole[307200:400000])
        self.assertIn(b"changed stream ", reply.body)

    def test_drop_after_n_bytes_for_the_first_k_requests(self):
        url = self.stream_url()
        rule = self.fault("item=vidOk000001&kind=stream&drop_after=307200&count=2")
        whole = int(self.sim.control("/media?video=vidOk000001&fmt=18").json()["size"])
        for attempt in range(2):
            head, body, closed = raw_get(self.sim.port, url)
            self.assertIn(f"Content-Length: {whole}", head)
            self.assertEqual(len(body), 307200)
            self.assertTrue(closed)
        head, body, _ = raw_get(self.sim.port, url)
        self.assertEqual(len(body), whole)
        streams = self.sim.log(kind="stream")
        self.assertEqual([e["bytes_sent"] for e in streams], [307200, 307200, whole])
        self.assertEqual([e["completed"] for e in streams], [False, False, True])
        self.assertEqual(streams[0]["faults"], [rule["id"]])
        hits = {r["id"]: r["hits"] for r in self.sim.control("/faults").json()}
        self.assertEqual(hits[rule["id"]], 2)

    def test_drop_keeps_working_across_a_resume(self):
        url = self.stream_url()
        self.fault("kind=stream&drop_after=1000&count=1")
        _, first, _ = raw_get(self.sim.port, url)
        rest = self.sim.get(url, headers={"Range": f"bytes={len(first)}-"})
        self.assertEqual(rest.status, 206)
        self.assertEqual(first + rest.body, self.sim.get(url).body)

    def test_stall_sends_nothing_for_a_while(self):
        self.fault("kind=info&stall=3&count=1")
        connection = http.client.HTTPConnection("127.0.0.1", self.sim.port, timeout=0.5)
        connection.request("GET", f"{SITE}/get_video_info?video_id=vidOk000001")
        response = connection.getresponse()  # the head comes at once, the body waits
        with self.assertRaises(socket.timeout):
            response.read()
        connection.close()
        self.fault("kind=watch&stall=3&stall_after=-1&count=1")
        with self.assertRaises(socket.timeout):
            self.sim.get(f"{SITE}/watch?v=vidOk000001", timeout=0.5)

    def test_missing_content_length_ends_with_the_connection(self):
        self.fault("kind=thumbnail&no_length=1")
        head, body, closed = raw_get(self.sim.port, "http://i.ytimg.com/vi/vidOk000001/default.jpg")
        self.assertNotIn("content-length", head.lower())
        self.assertTrue(closed)
        self.assertEqual(body[:2], b"\xff\xd8")
        self.assertEqual(len(body), self.sim.control("/media?video=vidOk000001&what=thumbnail").json()["size"])

    def test_rate_cap_slows_the_body(self):
        self.fault("kind=stream&rate=400000")
        started = time.monotonic()
        reply = self.sim.get(self.stream_url())
        self.assertGreater(len(reply.body), 600000)
        self.assertGreaterEqual(time.monotonic() - started, 1.4)

    def test_error_status_comes_with_an_html_body(self):
        self.fault("item=vidOk000001&kind=watch&status=503")
        reply = self.sim.get(f"{SITE}/watch?v=vidOk000001")
        self.assertEqual(reply.status, 503)
        self.assertIn(b"<html", reply.body)
        self.assertEqual(self.sim.get(f"{SITE}/watch?v=vidUmlaut01").status, 200)

    def test_redirect_reset_and_empty(self):
        self.fault("path=/watch%3Fv%3DvidUmlaut01&redirect=http://www.youtube.com/watch?v=vidOk000001")
        reply = self.sim.get(f"{SITE}/watch?v=vidUmlaut01")
        self.assertEqual((reply.status, reply.headers["location"]), (302, f"{SITE}/watch?v=vidOk000001"))
        self.fault("kind=profile&reset=1&count=1")
        with self.assertRaises((ConnectionError, http.client.HTTPException)):
            self.sim.get("http://gdata.youtube.com/feeds/api/users/MusikFreundin")
        self.fault("kind=manifest&empty=1")
        reply = self.sim.get("http://www.varnelo.example/update/VRNUpdate.xml")
        self.assertEqual((reply.status, reply.body), (200, b""))

    def test_padding_makes_a_page_larger_than_one_mebibyte(self):
        self.fault("kind=page&item=PL45SCRAPE00&big_page=1")
        reply = self.sim.get(f"{SITE}/view_play_list?p=PL45SCRAPE00")
        self.assertGreater(len(reply.body), 1 << 20)
        self.assertLess(reply.body.find(b"video-short-title-"), 4096)
        self.fault("kind=page&item=PLSCRAPEONLY&pad_before=1100000")
        reply = self.sim.get(f"{SITE}/view_play_list?p=PLSCRAPEONLY")
        self.assertGreater(reply.body.find(b"video-short-title-"), 1 << 20)

    def test_invalid_utf8_lands_in_the_title(self):
        self.fault("kind=watch&invalid_utf8=1")
        body = self.sim.get(f"{SITE}/watch?v=vidOk000001").body
        self.assertIn(b"<title>\xff\xfe", body)
        with self.assertRaises(UnicodeDecodeError):
            body.decode("utf-8")

    def test_malformed_xml_breaks_after_the_first_entry(self):
        self.fault("kind=feed&malformed_xml=1")
        body = self.sim.get(FEED).body
        with self.assertRaises(xml.parsers.expat.ExpatError):
            xml.parsers.expat.ParserCreate().Parse(body, True)
        self.assertLess(body.find(b"</entry>"), body.find(b"<broken"))

    def test_doctype_variants(self):
        for kind, expected in (("entities", b"<!ENTITY maker"), ("bomb", b"<!ENTITY lol9"),
                               ("external", f"http://127.0.0.1:{self.sim.port}/external.dtd".encode()),
                               ("external_file", b"file:///etc/hostname")):
            with self.subTest(doctype=kind):
                self.sim.control("/faults/clear")
                self.fault(f"kind=feed&doctype={kind}")
                body = self.sim.get(FEED).body
                self.assertTrue(body.startswith(b"<?xml"))
                self.assertIn(b"<!DOCTYPE feed [", body)
                self.assertIn(expected, body)

    def test_format_and_count_narrow_a_rule(self):
        self.fault("kind=stream&fmt=22&status=500&count=1")
        self.assertEqual(self.sim.get(self.stream_url(fmt="18")).status, 200)
        self.assertEqual(self.sim.get(self.stream_url(fmt="22")).status, 500)
        self.assertEqual(self.sim.get(self.stream_url(fmt="22")).status, 200)

    def test_bad_rules_are_refused(self):
        for query in ("kind=stream&drop_after=lots", "kind=stream&explode=1", "kind=stream",
                      "kind=feed&doctype=maybe"):
            with self.subTest(query=query):
                reply = self.sim.control(f"/faults?{query}")
                self.assertEqual(reply.status, 400)
                self.assertIn("error", reply.json())
        self.assertEqual(self.sim.control("/faults").json(), [])

    def test_rules_posted_as_json(self):
        rules = [{"kind": "info", "item": "vidUmlaut01", "status": 404}, {"kind": "watch", "empty": True}]
        reply = self.sim.control("/faults", method="POST", body=json.dumps(rules))
        self.assertEqual(len(reply.json()), 2)
        self.assertEqual(self.sim.get(f"{SITE}/get_video_info?video_id=vidUmlaut01").status, 404)
        self.assertEqual(self.sim.get(f"{SITE}/watch?v=vidOk000001").body, b"")


class ScenarioFaultTest(unittest.TestCase):
    def test_faults_given_per_item_in_the_scenario_file(self):
        with open(DEFAULT_SCENARIO, encoding="utf-8") as handle:
            data = json.load(handle)
        data["videos"]["vidUmlaut01"]["faults"] = [{"kind": "info", "status": 500, "count": 1}]
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False, encoding="utf-8") as handle:
            json.dump(data, handle)
        sim = RunningSimulator(handle.name)
        try:
            url = f"{SITE}/get_video_info?video_id=vidUmlaut01"
            self.assertEqual(sim.get(url).status, 500)
            self.assertEqual(sim.get(url).status, 200)
            self.assertEqual(sim.get(f"{SITE}/get_video_info?video_id=vidOk000001").status, 200)
            # A reset gives the scenario's rules their count back.
            sim.control("/reset")
            self.assertEqual(sim.get(url).status, 500)
        finally:
            sim.stop()
            os.unlink(handle.name)


if __name__ == "__main__":
    unittest.main()
