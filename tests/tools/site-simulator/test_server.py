"""HTTP behaviour: proxy and origin requests, host choice, ranges, HEAD, start and stop of the process."""

import http.client
import signal
import socket
import time
import unittest

from simtestcase import RunningSimulator, SimulatorTestCase, url_param

SITE = "http://www.youtube.com"


class RequestTargetTest(SimulatorTestCase):
    def test_proxy_and_origin_requests_get_the_same_page(self):
        proxied = self.sim.get(f"{SITE}/watch?v=vidOk000001")
        origin = self.sim.get_origin("/watch?v=vidOk000001", "www.youtube.com")
        self.assertEqual(proxied.status, 200)
        self.assertEqual(proxied.body, origin.body)

    def test_bare_host_serves_the_site_and_the_local_address_serves_every_part(self):
        self.assertEqual(self.sim.get_origin("/watch?v=vidOk000001", "youtube.com:80").status, 200)
        local = f"127.0.0.1:{self.sim.port}"
        self.assertEqual(self.sim.get_origin("/watch?v=vidOk000001", local).status, 200)
        self.assertEqual(self.sim.get_origin("/feeds/api/users/MusikFreundin", local).status, 200)
        self.assertEqual(self.sim.get_origin("/update/VRNUpdate.xml", local).status, 200)

    def test_unknown_host_answers_502_and_nothing_is_forwarded(self):
        for url in ("http://www.example.com/", "http://uk.youtube.com/watch?v=vidOk000001"):
            with self.subTest(url=url):
                reply = self.sim.get(url)
                self.assertEqual(reply.status, 502)
                self.assertIn(b"nothing is forwarded", reply.body)

    def test_paths_of_another_host_are_not_found(self):
        self.assertEqual(self.sim.get("http://gdata.youtube.com/watch?v=vidOk000001").status, 404)
        self.assertEqual(self.sim.get(f"{SITE}/feeds/api/users/MusikFreundin").status, 404)

    def test_tunnels_are_refused(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.sim.port, timeout=10)
        connection.request("CONNECT", "www.youtube.com:443")
        self.assertEqual(connection.getresponse().status, 502)
        connection.close()

    def test_keep_alive_connection_answers_several_requests(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.sim.port, timeout=10)
        for vid in ("vidOk000001", "vidUmlaut01"):
            connection.request("GET", f"{SITE}/get_video_info?video_id={vid}")
            reply = connection.getresponse()
            self.assertEqual(url_param("?" + reply.read().decode(), "video_id"), vid)
        connection.close()


class StreamTest(SimulatorTestCase):
    def stream_url(self, vid, fmt=None):
        info = self.sim.get(f"{SITE}/get_video_info?video_id={vid}").text
        url = f"http://youtube.com/get_video?video_id={vid}&t={url_param('?' + info, 'token')}"
        return url + (f"&fmt={fmt}" if fmt else "")

    def test_every_variant_has_its_container(self):
        for fmt, signature in ((None, b"ftyp"), ("18", b"ftyp"), ("22", b"ftyp"), ("6", b"FLV"),
                               ("34", b"FLV"), ("35", b"FLV")):
            with self.subTest(fmt=fmt):
                reply = self.sim.get(self.stream_url("vidOk000001", fmt), headers={"Range": "bytes=0-15"})
                self.assertEqual(reply.status, 206)
                self.assertIn(signature, reply.body)

    def test_whole_stream_has_its_length_and_exceeds_the_resume_point(self):
        reply = self.sim.get(self.stream_url("vidOk000001", "18"))
        self.assertEqual(reply.status, 200)
        self.assertEqual(int(reply.headers["content-length"]), len(reply.body))
        self.assertGreater(len(reply.body), 307200)
        self.assertEqual(reply.headers["accept-ranges"], "bytes")
        described = self.sim.control("/media?video=vidOk000001&fmt=18").json()
        self.assertEqual(described["size"], len(reply.body))

    def test_range_answers_206_with_content_range(self):
        url = self.stream_url("vidOk000001", "18")
        whole = self.sim.get(url).body
        total = len(whole)
        for header, first, last in (("bytes=307200-", 307200, total - 1), ("bytes=10-19", 10, 19),
                                    ("bytes=-100", total - 100, total - 1)):
            with self.subTest(range=header):
                reply = self.sim.get(url, headers={"Range": header})
                self.assertEqual(reply.status, 206)
                self.assertEqual(reply.headers["content-range"], f"bytes {first}-{last}/{total}")
                self.assertEqual(int(reply.headers["content-length"]), last - first + 1)
                self.assertEqual(reply.body, whole[first:last + 1])
        beyond = self.sim.get(url, headers={"Range": f"bytes={total}-"})
        self.assertEqual((beyond.status, beyond.headers["content-range"]), (416, f"bytes */{total}"))
        logged = self.sim.log(kind="stream")
        self.assertEqual(logged[1]["range"], "bytes=307200-")
        self.assertEqual(logged[1]["bytes_sent"], total - 307200)

    def test_absent_variant_answers_size_zero(self):
        for vid, fmt in (("vidOnly1800", "22"), ("vidOnly1800", None), ("vidFlvOnly1", None),
                         ("vidNoStream", "18")):
            with self.subTest(vid=vid, fmt=fmt):
                reply = self.sim.get(self.stream_url(vid, fmt))
                self.assertEqual(reply.headers["content-length"], "0")
                self.assertEqual(reply.body, b"")
        self.assertEqual(self.sim.get(self.stream_url("vidOnly1800", "18")).status, 200)

    def test_streams_of_two_videos_differ(self):
        first = self.sim.control("/media?video=vidOk000001&fmt=18").json()
        second = self.sim.control("/media?video=vidUmlaut01&fmt=18").json()
        self.assertNotEqual(first["sha256"], second["sha256"])

    def test_head_gives_the_length_without_a_body(self):
        url = self.stream_url("vidOk000001", "18")
        connection = http.client.HTTPConnection("127.0.0.1", self.sim.port, timeout=10)
        connection.request("HEAD", url)
        reply = connection.getresponse()
        self.assertEqual(reply.status, 200)
        self.assertGreater(int(reply.getheader("Content-Length")), 307200)
        self.assertEqual(reply.read(), b"")
        connection.close()


class ThumbnailTest(SimulatorTestCase):
    def test_thumbnails_are_small_distinct_jpegs(self):
        pictures = [self.sim.get(f"http://i.ytimg.com/vi/{vid}/default.jpg")
                    for vid in ("vP120x001", "vP120x002", "vidOk000001")]
        for picture in pictures:
            self.assertEqual(picture.status, 200)
            self.assertEqual(picture.headers["content-type"], "image/jpeg")
            self.assertEqual(picture.body[:2], b"\xff\xd8")
            self.assertEqual(int(picture.headers["content-length"]), len(picture.body))
        self.assertEqual(len({p.body for p in pictures}), 3)
        self.assertLess(len(pictures[0].body), 20000)
        self.assertGreater(len(pictures[2].body), 10000)

    def test_video_without_picture_answers_404(self):
        self.assertEqual(self.sim.get("http://i.ytimg.com/vi/vidNoThumb1/default.jpg").status, 404)


class ProcessTest(unittest.TestCase):
    def test_starts_on_a_free_port_and_stops_on_sigterm(self):
        sim = RunningSimulator()
        with socket.create_connection(("127.0.0.1", sim.port), timeout=5):
            pass
        started = time.monotonic()
        sim.process.send_signal(signal.SIGTERM)
        self.assertEqual(sim.process.wait(timeout=10), 0)
        self.assertLess(time.monotonic() - started, 5)
        sim.stop()

    def test_bad_scenario_file_is_refused_with_a_message(self):
        with self.assertRaises(RuntimeError) as caught:
            RunningSimulator("/nonexistent/scenario.json")
        self.assertIn("cannot read scenario file /nonexistent/scenario.json", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
