"""The default scenario holds what the resolver and program tests are written against."""

import unittest

from simtestcase import DEFAULT_SCENARIO
from sitesim.scenario import Scenario, ScenarioError, load_file


class DefaultScenarioTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scenario = load_file(DEFAULT_SCENARIO)

    def test_example_addresses_of_every_kind(self):
        kinds = {"video", "playlist", "responses", "user", "profile_videos", "profile_playlists",
                 "profile_favorites", "unsupported", "unknown"}
        self.assertEqual(set(self.scenario.addresses), kinds)
        self.assertTrue(all(self.scenario.addresses[k] for k in kinds))

    def test_lists_the_readers_are_tested_with(self):
        s = self.scenario
        self.assertEqual(len(s.playlists["PL120ENTRIES"].items), 120)
        self.assertEqual(s.playlists["PLSCRAPEONLY"].feed, "error")
        self.assertEqual((len(s.playlists["PL45SCRAPE00"].items), s.playlists["PL45SCRAPE00"].item_count), (45, 45))
        self.assertTrue(s.playlists["PLWRAPAROUND"].wrap)
        user = s.users["MusikFreundin"]
        self.assertEqual(len(user.playlists.items), 3)
        self.assertTrue(user.uploads.items and user.favorites.items)
        self.assertEqual(len(s.responses["vidResp0001"].items), 4)

    def test_titles_with_letters_entities_and_file_name_characters(self):
        titles = "".join(v.title for v in self.scenario.videos.values())
        for needle in ("ü", "ß", "東京", "&", "\"", "<", ">", "'", "\\", "/", ":", "*", "?", "|"):
            self.assertIn(needle, titles)

    def test_generated_videos_are_shared_between_lists(self):
        self.assertEqual(self.scenario.playlists["PLNOTITLE000"].items, self.scenario.playlists["PL120ENTRIES"].items[:60])
        self.assertEqual(len(self.scenario.videos["vP120x001"].token), 25)

    def test_manifest_has_an_entry_for_product_nineteen(self):
        self.assertGreater(len(self.scenario.manifest["versions"]), 19)


class ScenarioCheckTest(unittest.TestCase):
    def test_mistakes_are_named(self):
        cases = [
            ({"videos": {"bad id!": {}}}, "video bad id!: an id holds only"),
            ({"videos": {"v": {"formats": ["99"]}}}, "video v: 'formats' must be one of"),
            ({"videos": {"v": {"length": -3}}}, "video v: 'length' must be a whole number"),
            ({"videos": {"v": {"level": "loud"}}}, "video v: 'level' must be a number of dB"),
            ({"videos": {"v": {"level": 40}}}, "video v: 'level' must be a number of dB"),
            ({"users": {"u": {"playlists": ["nope"]}}}, "playlists u: entry 'nope' is not defined"),
            ({"hosts": {"cdn": "x"}}, "hosts: unknown host role 'cdn'"),
            ({"playlists": {"p": {"generate": {"count": 3}}}}, "playlist p: 'generate' needs a 'prefix'"),
            ([], "scenario: the top level must be a JSON object"),
        ]
        for data, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(ScenarioError) as caught:
                    Scenario(data)
                self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
