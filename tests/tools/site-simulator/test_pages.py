"""Watch pages, information replies and list pages carry exactly the markers the resolver reads."""

import unittest

from simtestcase import SimulatorTestCase, decode_entities, scrape_list, text_between, url_param

SITE = "http://www.youtube.com"
ERROR_BOX = ("<div id=\"error-box\" class=\"errorBox\">", "</div>")


class InformationReplyTest(SimulatorTestCase):
    def info(self, vid):
        reply = self.sim.get(f"{SITE}/get_video_info?video_id={vid}")
        self.assertEqual(reply.status, 200)
        return "?" + reply.text

    def test_ok_reply_has_title_token_length_and_thumbnail(self):
        body = self.info("vidEntity01")
        self.assertEqual(url_param(body, "status"), "ok")
        self.assertEqual(url_param(body, "title"), "Rock & Roll \"Live\" <2009> it's here")
        self.assertEqual(url_param(body, "length_seconds"), "189")
        self.assertEqual(url_param(body, "thumbnail_url"), "http://i.ytimg.com/vi/vidEntity01/default.jpg")
        self.assertTrue(url_param(body, "token"))

    def test_non_ascii_title_is_utf8_percent_encoded(self):
        self.assertEqual(url_param(self.info("vidJapan001"), "title"), "東京の夜 (ライブ)")
        self.assertEqual(url_param(self.info("vidUmlaut01"), "title"), "Grüße aus Köln – Straßenmusik")

    def test_failing_reply_carries_the_reason(self):
        body = self.info("vidInfoFail")
        self.assertEqual(url_param(body, "status"), "fail")
        self.assertEqual(url_param(body, "reason"), "Some text")

    def test_empty_reply_has_no_status(self):
        self.assertEqual(self.info("vidInfoNone"), "?")

    def test_video_without_picture_has_no_thumbnail_address(self):
        self.assertEqual(url_param(self.info("vidNoThumb1"), "thumbnail_url"), "")


class WatchPageTest(SimulatorTestCase):
    def page(self, vid):
        reply = self.sim.get(f"{SITE}/watch?v={vid}")
        self.assertEqual(reply.status, 200)
        return reply.text

    def test_page_has_token_length_and_prefixed_title(self):
        text = self.page("vidInfoFail")
        self.assertTrue(text_between(text, "\"t\": \"", "\""))
        self.assertEqual(text_between(text, "\"length_seconds\": \"", "\","), "200")
        title = decode_entities(text_between(text, "<title>", "</title>"))
        self.assertEqual(title, "YouTube - My & Song")

    def test_token_of_page_and_information_reply_open_the_same_stream(self):
        # The page shows the token percent-encoded, the reply's value decodes to it: both must be accepted.
        vid = "vidOk000001"
        page_token = text_between(self.page(vid), "\"t\": \"", "\"")
        info = self.sim.get(f"{SITE}/get_video_info?video_id={vid}").text
        info_token = url_param("?" + info, "token")
        self.assertNotEqual(page_token, info_token)
        for token in (page_token, info_token):
            with self.subTest(token=token):
                reply = self.sim.get(f"http://youtube.com/get_video?video_id={vid}&t={token}&fmt=18")
                self.assertEqual(reply.status, 200)
        reply = self.sim.get(f"http://youtube.com/get_video?video_id={vid}&t=wrong&fmt=18")
        self.assertEqual((reply.status, reply.body), (403, b""))

    def test_removed_video_shows_an_error_box_and_no_token(self):
        text = self.page("vidGone0001")
        self.assertEqual(text_between(text, "\"t\": \"", "\""), "")
        self.assertEqual(text_between(text, *ERROR_BOX), "This video has been removed by the user.")

    def test_broken_video_has_neither_token_nor_error_box(self):
        text = self.page("vidNoText01")
        self.assertEqual(text_between(text, "\"t\": \"", "\""), "")
        self.assertEqual(text_between(text, *ERROR_BOX), "")


class ListPageTest(SimulatorTestCase):
    def fetch(self, address):
        reply = self.sim.get(address)
        self.assertEqual(reply.status, 200, address)
        return reply.text

    def test_scrape_only_list_gives_titles_and_run_times(self):
        items, pages, expected = scrape_list(self.fetch, f"{SITE}/view_play_list?p=PLSCRAPEONLY", "page")
        self.assertEqual(expected, 5)
        self.assertEqual(pages, 1)
        self.assertEqual([i[0] for i in items][:2], [f"{SITE}/watch?v=vidOk000001", f"{SITE}/watch?v=vidJapan001"])
        # ">4:07" is 247 seconds; ">1:02:03" is an hour, 3723 seconds.
        self.assertEqual(items[0][2], 247)
        self.assertEqual(items[1][2], 3723)
        self.assertEqual(items[2][1], "Rock & Roll \"Live\" <2009> it's here")
        self.assertEqual(items[4][1], "AC\\DC: Back/Forth *Live*? \"Yes\" <No> | Pipe")
        text = self.fetch(f"{SITE}/view_play_list?p=PLSCRAPEONLY")
        self.assertEqual(decode_entities(text_between(text, "<h1>", "</h1>")), "Only the Pages Know – Größe & Ähnliches")

    def test_forty_five_videos_over_three_pages(self):
        items, pages, expected = scrape_list(self.fetch, f"{SITE}/view_play_list?p=PL45SCRAPE00", "page")
        self.assertEqual((len(items), pages, expected), (45, 3, 45))
        paged = [e["target"] for e in self.sim.log(kind="page")]
        self.assertEqual(paged, ["/view_play_list?p=PL45SCRAPE00", "/view_play_list?p=PL45SCRAPE00&page=2",
                                 "/view_play_list?p=PL45SCRAPE00&page=3"])

    def test_wrapping_list_ends_at_its_first_video(self):
        items, pages, expected = scrape_list(self.fetch, f"{SITE}/view_play_list?p=PLWRAPAROUND", "page")
        self.assertEqual(expected, 0)
        self.assertEqual(len(items), 25)
        self.assertEqual(pages, 3)

    def test_duplicates_appear_again_on_a_later_page(self):
        items, _, expected = scrape_list(self.fetch, f"{SITE}/view_play_list?p=PLDUPLICATES", "page")
        self.assertEqual(expected, 0)
        addresses = [i[0] for i in items]
        self.assertEqual(len(addresses), 22)
        self.assertEqual(len(set(addresses)), 21)
        items, _, expected = scrape_list(self.fetch, f"{SITE}/view_play_list?p=PLDUPCOUNTED", "page")
        self.assertEqual((expected, len(items)), (22, 22))

    def test_uploads_are_paged_by_start(self):
        address = f"{SITE}/profile?user=MusikFreundin&view=videos"
        items, pages, expected = scrape_list(self.fetch, address, "start")
        self.assertEqual((len(items), pages, expected), (30, 2, 30))
        self.assertEqual(self.sim.log(kind="page")[1]["target"], "/profile?user=MusikFreundin&view=videos&start=20")
        text = self.fetch(address)
        self.assertEqual(text_between(text, "<h1>", "</h1>"), "")
        self.assertEqual(decode_entities(text_between(text, "<title>", "</title>")), "YouTube - Videos of Musik Freundin")

    def test_channel_page_and_profile_page_list_the_same_uploads(self):
        channel = scrape_list(self.fetch, f"{SITE}/user/MusikFreundin", "start")[0]
        profile = scrape_list(self.fetch, f"{SITE}/profile?user=MusikFreundin&view=videos", "start")[0]
        self.assertEqual(channel[:20], profile[:20])

    def test_favourites_of_a_scrape_only_user(self):
        items, _, _ = scrape_list(self.fetch, f"{SITE}/profile?user=SeitenLeser&view=favorites", "start")
        self.assertEqual([i[0][-11:] for i in items], ["vidJapan001", "vidEntity01", "vidUmlaut01"])

    def test_user_playlists_page_has_three_blocks(self):
        page = self.fetch(f"{SITE}/profile?user=MusikFreundin&view=playlists")
        found = []
        while True:
            block = text_between(page, "<div class=\"title\">", "</div")
            link = text_between(block, "<a", "</a>")
            href = text_between(link, "href=\"", "\"")
            if not href:
                break
            found.append((href, decode_entities(text_between(link, ">", "<"))))
            at = page.find("<div class=\"title\">")
            page = page[at + len(block):]
        self.assertEqual(found, [("/view_play_list?p=PLUMLAUTMIX1", "Lieder für Übermorgen – ÄÖÜ"),
                                 ("/view_play_list?p=PLSHORTLIST1", "Short & Sweet"),
                                 ("/view_play_list?p=PLMIXEDTITL1", "日本の歌 <Best of> \"2009\"")])

    def test_responses_page_is_one_page_read_twice(self):
        items, pages, _ = scrape_list(self.fetch, f"{SITE}/video_response_view_all?v=vidResp0001", "same")
        self.assertEqual([i[0][-11:] for i in items], ["vidUmlaut01", "vidJapan001", "vidEntity01", "vidOk000001"])
        self.assertEqual(pages, 2)

    def test_removed_list_is_empty_first_and_shows_its_error_box_when_read_again(self):
        address = f"{SITE}/view_play_list?p=PLREMOVED000"
        first = self.sim.get(address)
        self.assertEqual((first.status, first.body, first.headers["content-length"]), (200, b"", "0"))
        second = self.fetch(address)
        self.assertEqual(text_between(second, *ERROR_BOX), "This playlist has been removed by its owner.")


if __name__ == "__main__":
    unittest.main()
