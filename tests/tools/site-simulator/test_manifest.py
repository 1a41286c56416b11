"""The maker's web server: the update manifest and the plain pages around it."""

import json
import unittest
import xml.etree.ElementTree as ElementTree

from simtestcase import SimulatorTestCase

MAKER = "http://www.varnelo.example"


class ManifestTest(SimulatorTestCase):
    def test_manifest_lists_versions_by_product_number_and_key_records(self):
        reply = self.sim.get(f"{MAKER}/update/VRNUpdate.xml")
        self.assertEqual(reply.status, 200)
        root = ElementTree.fromstring(reply.body)
        self.assertEqual(root.tag, "VRNUpdate")
        versions = [v.text for v in root.find("Versions").findall("Version")]
        self.assertGreater(len(versions), 19)
        self.assertRegex(versions[19], r"^\d+\.\d+\.\d+\.\d+$")
        records = [(r.findtext("Key"), r.findtext("Link")) for r in root.findall("KeyRecord")]
        self.assertEqual(len(records), 2)
        self.assertTrue(all(key and link.startswith(MAKER) for key, link in records))

    def test_a_scenario_can_serve_its_own_manifest_text(self):
        raw = "<?xml version=\"1.0\"?>\n<Update><Versions/></Update>\n"
        self.sim.control("/scenario", method="POST", body=json.dumps({"manifest": {"raw": raw}}))
        self.assertEqual(self.sim.get(f"{MAKER}/update/VRNUpdate.xml").text, raw)

    def test_other_maker_pages_answer_with_a_plain_page(self):
        reply = self.sim.get(f"{MAKER}/guides/faq/YouTube-software-solutions.htm")
        self.assertEqual(reply.status, 200)
        self.assertIn(b"/guides/faq/YouTube-software-solutions.htm", reply.body)


if __name__ == "__main__":
    unittest.main()
