"""Data feeds: paging by start-index, totals, titles, alternate links, durations, the profile entry."""

import unittest
import xml.parsers.expat

from simtestcase import SimulatorTestCase

FEEDS = "http://gdata.youtube.com/feeds/api"


class Node:
    def __init__(self, name, attributes):
        self.name = name  # as written, prefix included
        self.attributes = attributes
        self.children = []
        self.text = ""

    def child(self, name):
        return next((c for c in self.children if c.name == name), None)

    def all(self, name):
        return [c for c in self.children if c.name == name]


def parse(body):
    """A tree with names as written (no namespace processing), as the feed reader compares them."""
    parser = xml.parsers.expat.ParserCreate()
    root, stack = [], []

    def start(name, attributes):
        node = Node(name, attributes)
        (stack[-1].children if stack else root).append(node)
        stack.append(node)

    def end(name):
        stack.pop()

    def text(data):
        if stack:
            stack[-1].text += data

    parser.StartElementHandler, parser.EndElementHandler, parser.CharacterDataHandler = start, end, text
    parser.Parse(body, True)
    return root[0]


def entries(feed):
    result = []
    for entry in feed.all("entry"):
        link = next((l.attributes["href"] for l in entry.all("link") if l.attributes.get("rel") == "alternate"), "")
        group = entry.child("media:group")
        duration = group.child("yt:duration") if group else None
        result.append((link, entry.child("title").text, int(duration.attributes["seconds"]) if duration else None))
    return result


class ListFeedTest(SimulatorTestCase):
    def feed(self, path, start=1):
        reply = self.sim.get(f"{FEEDS}/{path}?max-results=50&start-index={start}")
        self.assertEqual(reply.status, 200, reply.text)
        self.assertTrue(reply.headers["content-type"].startswith("application/atom+xml"))
        return parse(reply.body)

    def test_hundred_and_twenty_entries_in_three_pages(self):
        pages = [self.feed("playlists/PL120ENTRIES", start) for start in (1, 51, 101)]
        self.assertEqual([len(entries(p)) for p in pages], [50, 50, 20])
        for page in pages:
            self.assertEqual(page.name, "feed")
            self.assertEqual(page.child("openSearch:totalResults").text, "120")
        self.assertEqual(pages[0].child("title").text, "Hundred & Twenty Tracks")
        first = entries(pages[0])[0]
        self.assertEqual(first, ("http://www.youtube.com/watch?v=vP120x001", "Playlist Track 001", 67))
        self.assertEqual(entries(pages[2])[-1][0], "http://www.youtube.com/watch?v=vP120x120")
        beyond = self.feed("playlists/PL120ENTRIES", 151)
        self.assertEqual(entries(beyond), [])

    def test_entries_have_several_links_of_which_one_is_alternate(self):
        entry = self.feed("playlists/PLUMLAUTMIX1").all("entry")[0]
        rels = [l.attributes["rel"] for l in entry.all("link")]
        self.assertGreaterEqual(len(rels), 3)
        self.assertEqual(rels.count("alternate"), 1)
        self.assertNotEqual(rels[0], "alternate")

    def test_scrape_only_list_answers_an_html_error_page(self):
        reply = self.sim.get(f"{FEEDS}/playlists/PLSCRAPEONLY?max-results=50&start-index=1")
        self.assertEqual(reply.status, 400)
        self.assertTrue(reply.headers["content-type"].startswith("text/html"))
        self.assertNotIn(b"<feed", reply.body)

    def test_user_lists_and_responses(self):
        uploads = self.feed("users/MusikFreundin/uploads")
        self.assertEqual(uploads.child("openSearch:totalResults").text, "30")
        favorites = entries(self.feed("users/MusikFreundin/favorites"))
        self.assertEqual(len(favorites), 8)
        playlists = entries(self.feed("users/MusikFreundin/playlists"))
        self.assertEqual([p[0] for p in playlists],
                         ["http://www.youtube.com/view_play_list?p=PLUMLAUTMIX1",
                          "http://www.youtube.com/view_play_list?p=PLSHORTLIST1",
                          "http://www.youtube.com/view_play_list?p=PLMIXEDTITL1"])
        # Playlist entries carry a duration that the reader must ignore.
        self.assertTrue(all(p[2] for p in playlists))
        responses = entries(self.feed("videos/vidResp0001/responses"))
        self.assertEqual([r[0][-11:] for r in responses], ["vidUmlaut01", "vidJapan001", "vidEntity01", "vidOk000001"])
        reply = self.sim.get(f"{FEEDS}/videos/vidRespScr1/responses?max-results=50&start-index=1")
        self.assertEqual(reply.status, 400)

    def test_odd_feeds_keep_their_oddity(self):
        no_total = self.feed("playlists/PLNOTOTAL000")
        self.assertIsNone(no_total.child("openSearch:totalResults"))
        self.assertEqual(len(no_total.all("entry")), 8)
        no_title = self.feed("playlists/PLNOTITLE000")
        self.assertIsNone(no_title.child("title"))
        self.assertEqual(no_title.child("openSearch:totalResults").text, "60")
        last = self.feed("playlists/PLTOTALLAST0")
        names = [c.name for c in last.children]
        self.assertLess(names.index("entry"), names.index("openSearch:totalResults"))
        odd = entries(self.feed("playlists/PLODDENTRY00"))
        self.assertIsNone(odd[1][2])
        self.assertEqual(odd[3][0], "")

    def test_more_than_fifty_results_are_refused(self):
        reply = self.sim.get(f"{FEEDS}/playlists/PL120ENTRIES?max-results=51&start-index=1")
        self.assertEqual(reply.status, 400)


class ProfileEntryTest(SimulatorTestCase):
    def test_profile_entry_names_the_user_picture(self):
        reply = self.sim.get(f"{FEEDS}/users/MusikFreundin")
        entry = parse(reply.body)
        self.assertEqual(entry.name, "entry")
        url = entry.child("media:thumbnail").attributes["url"]
        self.assertEqual(url, "http://i.ytimg.com/i/MusikFreundin/1.jpg")
        picture = self.sim.get(url)
        self.assertEqual(picture.body[:2], b"\xff\xd8")

    def test_scrape_only_user_has_no_profile_entry(self):
        reply = self.sim.get(f"{FEEDS}/users/SeitenLeser")
        self.assertEqual(reply.status, 400)
        self.assertNotIn(b"<entry", reply.body)


if __name__ == "__main__":
    unittest.main()
