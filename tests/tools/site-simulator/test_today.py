"""The present-day host: media pages with Open Graph and JSON-LD, RSS lists, WebP pictures, media files."""

import json
import re
import unittest
import xml.etree.ElementTree as ET

from simtestcase import SimulatorTestCase

TODAY = "http://clips.today.example"
ITUNES = "{http://www.itunes.com/dtds/podcast-1.0.dtd}"


class TodayHostTest(SimulatorTestCase):
    def test_media_page_describes_its_video_in_open_graph_and_json_ld(self):
        reply = self.sim.get(f"{TODAY}/v/vidUmlaut01")
        self.assertEqual(reply.status, 200)
        ld = json.loads(re.search(r'<script type="application/ld\+json">(.*?)</script>', reply.text).group(1))
        self.assertEqual(ld["@type"], "VideoObject")
        self.assertEqual(ld["name"], "Grüße aus Köln – Straßenmusik")
        self.assertEqual(ld["duration"], "PT3M35S")
        self.assertEqual(ld["contentUrl"], f"{TODAY}/media/vidUmlaut01.mp4")
        self.assertIn(f'<meta property="og:video" content="{TODAY}/media/vidUmlaut01.mp4">', reply.text)
        self.assertIn(f'<meta property="og:image" content="{TODAY}/pic/vidUmlaut01.webp">', reply.text)

    def test_media_and_picture_are_served_with_their_types(self):
        media = self.sim.get(f"{TODAY}/media/vidOk000001.mp4")
        self.assertEqual(media.status, 200)
        self.assertEqual(media.headers["content-type"], "video/mp4")
        picture = self.sim.get(f"{TODAY}/pic/vidOk000001.webp")
        self.assertEqual(picture.status, 200)
        self.assertEqual(picture.body[:4] + picture.body[8:12], b"RIFFWEBP")

    def test_rss_list_links_its_media_pages_with_durations(self):
        reply = self.sim.get(f"{TODAY}/lists/PLSHORTLIST1.rss")
        self.assertEqual(reply.status, 200)
        channel = ET.fromstring(reply.body).find("channel")
        self.assertEqual(channel.findtext("title"), "Short & Sweet")
        items = channel.findall("item")
        self.assertEqual([item.findtext("link") for item in items],
                         [f"{TODAY}/v/vidEntity01", f"{TODAY}/v/vidFileChr1"])
        self.assertEqual([item.findtext(f"{ITUNES}duration") for item in items], ["189", "301"])

    def test_media_that_has_gone_and_pages_without_media(self):
        self.assertEqual(self.sim.get(f"{TODAY}/media/vidNoStream.mp4").status, 404)
        self.assertEqual(self.sim.get(f"{TODAY}/v/noSuchVideo").status, 404)
        about = self.sim.get(f"{TODAY}/about")
        self.assertEqual(about.status, 200)
        self.assertNotIn("og:video", about.text)


if __name__ == "__main__":
    unittest.main()
