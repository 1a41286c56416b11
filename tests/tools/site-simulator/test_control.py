"""The control channel: request log, scenario loading, reset and status."""

import json
import os
import tempfile
import unittest

from simtestcase import SimulatorTestCase

SITE = "http://www.youtube.com"
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)"


class RequestLogTest(SimulatorTestCase):
    def test_log_records_address_headers_status_and_bytes(self):
        reply = self.sim.get(f"{SITE}/watch?v=vidOk000001", headers={"User-Agent": USER_AGENT, "Range": "bytes=5-"})
        entries = self.sim.log()
        self.assertEqual(len(entries), 1)
        entry = entries[0]
        self.assertEqual(entry["url"], f"{SITE}/watch?v=vidOk000001")
        self.assertEqual(entry["method"], "GET")
        self.assertEqual(entry["host"], "www.youtube.com")
        self.assertEqual(entry["user_agent"], USER_AGENT)
        self.assertEqual(entry["headers"]["user-agent"], USER_AGENT)
        self.assertEqual(entry["range"], "bytes=5-")
        self.assertEqual((entry["kind"], entry["item"]), ("watch", "vidOk000001"))
        self.assertEqual(entry["status"], 200)
        self.assertEqual(entry["bytes_sent"], len(reply.body))
        self.assertTrue(entry["completed"])

    def test_origin_requests_are_logged_with_an_absolute_address(self):
        self.sim.get_origin("/get_video_info?video_id=vidOk000001", "www.youtube.com")
        self.assertEqual(self.sim.log()[0]["url"], f"{SITE}/get_video_info?video_id=vidOk000001")

    def test_clear_empties_the_log_and_control_requests_are_not_logged(self):
        self.sim.get(f"{SITE}/watch?v=vidOk000001")
        self.sim.control("/status")
        self.assertEqual(self.sim.control("/log/clear").json(), {"cleared": 1})
        self.assertEqual(self.sim.log(), [])

    def test_log_filters(self):
        self.sim.get(f"{SITE}/watch?v=vidOk000001")
        self.sim.get(f"{SITE}/get_video_info?video_id=vidUmlaut01")
        self.assertEqual([e["item"] for e in self.sim.log(kind="info")], ["vidUmlaut01"])
        self.assertEqual([e["kind"] for e in self.sim.log(item="vidOk000001")], ["watch"])

    def test_unknown_control_path(self):
        self.assertEqual(self.sim.control("/explode").status, 404)


class ScenarioControlTest(SimulatorTestCase):
    def small_scenario(self, title):
        return {"name": "small", "videos": {"only1": {"title": title, "length": 12}}}

    def test_post_a_scenario_then_reset_keeps_it(self):
        reply = self.sim.control("/scenario", method="POST", body=json.dumps(self.small_scenario("Posted")))
        self.assertEqual(reply.status, 200, reply.text)
        self.assertEqual(reply.json()["videos"], 1)
        self.assertIn(b"title=Posted", self.sim.get(f"{SITE}/get_video_info?video_id=only1").body)
        self.assertEqual(self.sim.control("/reset").json()["scenario"], "small")
        self.assertIn(b"title=Posted", self.sim.get(f"{SITE}/get_video_info?video_id=only1").body)

    def test_load_a_scenario_file_by_path(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False, encoding="utf-8") as handle:
            json.dump(self.small_scenario("From File"), handle)
        try:
            reply = self.sim.control(f"/scenario?path={handle.name}")
            self.assertEqual(reply.json()["source"], handle.name)
            self.assertIn(b"title=From+File", self.sim.get(f"{SITE}/get_video_info?video_id=only1").body)
            self.assertEqual(self.sim.control("/scenario").json()["videos"]["only1"]["title"], "From File")
        finally:
            os.unlink(handle.name)

    def test_bad_scenario_is_refused_and_the_old_one_stays(self):
        for body, message in (("{not json", "not valid JSON"),
                              (json.dumps({"playlists": {"P": {"items": ["missing1"]}}}),
                               "playlist P: entry 'missing1' is not defined"),
                              (json.dumps({"videos": {"v1": {"info": "maybe"}}}), "video v1: 'info' must be one of"),
                              (json.dumps({"faults": [{"kind": "info", "boom": 1}]}), "unknown fault key 'boom'")):
            with self.subTest(message=message):
                reply = self.sim.control("/scenario", method="POST", body=body)
                self.assertEqual(reply.status, 400)
                self.assertIn(message, reply.json()["error"])
        self.assertEqual(self.sim.control("/status").json()["scenario"], "default")
        missing = self.sim.control("/scenario?path=/nonexistent.json")
        self.assertEqual(missing.status, 400)
        self.assertIn("cannot read scenario file /nonexistent.json", missing.json()["error"])

    def test_status_names_port_and_hosts(self):
        status = self.sim.control("/status").json()
        self.assertEqual(status["port"], self.sim.port)
        self.assertEqual(status["hosts"]["feed"], "gdata.youtube.com")


if __name__ == "__main__":
    unittest.main()
