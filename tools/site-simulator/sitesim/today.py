"""Pages of the present-day kind on their own host: media pages with Open Graph and a JSON-LD VideoObject,
RSS lists of such pages, WebP thumbnails, the media files themselves, and a page without media."""

import json
import re
import urllib.parse

from .markup import html_escape, xml_escape
from .response import MP4, RSS, WEBP, Response, error_page, html_page


def _iso_duration(seconds):
    minutes, secs = divmod(int(seconds), 60)
    return f"PT{minutes}M{secs}S"


def _base(scenario):
    return f"http://{scenario.hosts['today']}"


def page_address(scenario, vid):
    return f"{_base(scenario)}/v/{urllib.parse.quote(vid)}"


def _thumbnail_address(scenario, vid):
    return f"{_base(scenario)}/pic/{urllib.parse.quote(vid)}.webp"


def _media_page(scenario, vid):
    video = scenario.videos.get(vid)
    if video is None:
        return error_page(404, f"No media page {vid}", kind="today-page", item=vid)
    media = f"{_base(scenario)}/media/{urllib.parse.quote(vid)}.mp4"
    thumbnail = _thumbnail_address(scenario, vid)
    ld = {"@context": "https://schema.org", "@type": "VideoObject", "name": video.title,
          "duration": _iso_duration(video.length), "thumbnailUrl": thumbnail, "contentUrl": media,
          "uploadDate": "2024-05-01"}
    title = html_escape(video.title)
    head = (f'<meta property="og:type" content="video.other">\n'
            f'<meta property="og:title" content="{title}">\n'
            f'<meta property="og:image" content="{html_escape(thumbnail)}">\n'
            f'<meta property="og:video" content="{html_escape(media)}">\n'
            f'<meta property="og:video:type" content="video/mp4">\n'
            f'<script type="application/ld+json">{json.dumps(ld, ensure_ascii=False)}</script>')
    response = html_page(200, title, f"{head}\n<h1>{title}</h1>", kind="today-page", item=vid)
    return response


def _no_media_page():
    return html_page(200, "About us", "<h1>About us</h1>\n<p>Nothing to watch here.</p>", kind="today-page",
                     item="about")


def _rss_list(scenario, key):
    lst = scenario.playlists.get(key)
    if lst is None:
        return error_page(404, f"No list {key}", kind="today-list", item=key)
    items = []
    for vid in lst.items:
        video = scenario.videos.get(vid)
        if video is None:
            continue
        items.append(
            "<item>"
            f"<title>{xml_escape(video.title)}</title>"
            f"<link>{xml_escape(page_address(scenario, vid))}</link>"
            f"<guid>{xml_escape(vid)}</guid>"
            f"<itunes:duration>{int(video.length)}</itunes:duration>"
            f"<itunes:image href=\"{xml_escape(_thumbnail_address(scenario, vid))}\"/>"
            "</item>")
    cover = _thumbnail_address(scenario, lst.items[0]) if lst.items else ""
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd">\n<channel>'
            f"<title>{xml_escape(lst.title)}</title>"
            f"<link>{xml_escape(_base(scenario))}/lists/{xml_escape(key)}</link>"
            "<description>A list of media pages.</description>"
            f"<itunes:image href=\"{xml_escape(cover)}\"/>"
            + "".join(items) + "</channel>\n</rss>\n")
    return Response(status=200, content_type=RSS, body=text.encode("utf-8"), kind="today-list", item=key)


def route(scenario, media, path, params):
    """The answer of the present-day host for a path; a 404 page for anything else."""
    match = re.fullmatch(r"/v/([^/]+)", path)
    if match:
        return _media_page(scenario, urllib.parse.unquote(match.group(1)))
    match = re.fullmatch(r"/media/([^/]+)\.mp4", path)
    if match:
        vid = urllib.parse.unquote(match.group(1))
        video = scenario.videos.get(vid)
        # A video without its default stream stands for media that has gone from the server.
        if video is None or "none" not in video.formats:
            return error_page(404, f"No media {vid}", kind="today-media", item=vid)
        return Response(status=200, content_type=MP4, file=media.stream(video, "none"), kind="today-media",
                        item=vid, fmt="none", rangeable=True)
    match = re.fullmatch(r"/pic/([^/]+)\.webp", path)
    if match:
        vid = urllib.parse.unquote(match.group(1))
        if vid not in scenario.videos:
            return error_page(404, f"No picture for {vid}", kind="today-picture", item=vid)
        return Response(status=200, content_type=WEBP, file=media.webp_thumbnail(vid), kind="today-picture",
                        item=vid, rangeable=True)
    match = re.fullmatch(r"/lists/([^/]+)\.rss", path)
    if match:
        return _rss_list(scenario, urllib.parse.unquote(match.group(1)))
    if path == "/about":
        return _no_media_page()
    return error_page(404, f"The requested URL {path} was not found on this server.", kind="today-page")
