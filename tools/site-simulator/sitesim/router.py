"""Chooses the answer for a host and a path: site pages, feeds, streams, thumbnails, the maker's pages."""

import re
import urllib.parse

from . import feeds, pages, today
from .inforeply import info_reply
from .manifest import manifest_reply
from .media import MediaError
from .markup import html_escape
from .response import FLV, JPEG, MP4, Response, error_page, html_page
from .scenario import VideoList

LOCAL_HOSTS = ("127.0.0.1", "localhost")


def host_roles(scenario, host):
    """Which parts of the site a host serves; the simulator's own address serves all of them."""
    names = scenario.hosts
    if host in LOCAL_HOSTS:
        return {"site", "feed", "thumbnails", "maker"}
    roles = set()
    if host in (names["main"], names["bare"]):
        roles.add("site")
    if host == names["feed"]:
        roles.add("feed")
    if host == names["thumbnails"]:
        roles.add("thumbnails")
    if host == names["maker"]:
        roles.add("maker")
    if host == names["today"]:
        roles.add("today")
    return roles


def parse_query(query):
    """First value of every parameter, percent-decoded as UTF-8 (bad bytes replaced)."""
    values = {}
    for name, value in urllib.parse.parse_qsl(query, keep_blank_values=True, errors="replace"):
        values.setdefault(name, value)
    return values


def _int(text, default=0):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


class Router:
    def __init__(self, state):
        self.state = state

    def route(self, host, path, query):
        state = self.state
        scenario = state.scenario
        roles = host_roles(scenario, host)
        params = parse_query(query)
        try:
            if "today" in roles:
                return today.route(scenario, state.media, path, params)
            if "site" in roles:
                answer = self._site(scenario, path, params)
                if answer:
                    return answer
            if "feed" in roles and path.startswith("/feeds/api/"):
                return self._feed(scenario, path, params)
            if "thumbnails" in roles:
                answer = self._thumbnail(scenario, path)
                if answer:
                    return answer
            if "maker" in roles:
                answer = self._maker(scenario, host, path)
                if answer:
                    return answer
        except MediaError as error:
            return error_page(500, f"media generation failed: {error}", kind="media")
        return error_page(404, f"The requested URL {path} was not found on this server.")

    # -- the video site ------------------------------------------------------------------------

    def _site(self, scenario, path, params):
        toggles = self.state.toggles
        if path == "/get_video_info":
            return info_reply(scenario, params.get("video_id", ""))
        if path == "/watch":
            return pages.watch_page(scenario, params.get("v", ""))
        if path == "/get_video":
            return self._stream(scenario, params)
        if path == "/view_play_list":
            return pages.playlist_page(scenario, params.get("p", ""), _int(params.get("page"), 1), toggles)
        if path == "/profile":
            return pages.profile_page(scenario, params.get("user", ""), params.get("view", ""),
                                      max(_int(params.get("start")), 0), toggles)
        match = re.fullmatch(r"/user/([^/]+)/?", path)
        if match:
            return pages.profile_page(scenario, urllib.parse.unquote(match.group(1)), "videos",
                                      max(_int(params.get("start")), 0), toggles)
        if path == "/video_response_view_all":
            return pages.responses_page(scenario, params.get("v", ""), toggles)
        if path.startswith("/group/") or path in ("/groups_videos", "/groups_members"):
            return pages.plain_page("Groups", "Groups are not part of the scenario.")
        if path == "/":
            return pages.plain_page("Broadcast Yourself.", "The simulated video site.", kind="home")
        return None

    def _stream(self, scenario, params):
        vid = params.get("video_id", "")
        fmt = params.get("fmt", "none") or "none"
        video = scenario.videos.get(vid)
        if video is None:
            return error_page(404, f"No video {vid}", kind="stream", item=vid)
        if params.get("t", "") != video.token:
            # A stale or wrong token: nothing to download.
            return Response(status=403, body=b"", kind="stream", item=vid, fmt=fmt)
        if fmt not in video.formats:
            # An absent variant answers with size 0, which the probe reads as "no stream".
            return Response(status=404, body=b"", kind="stream", item=vid, fmt=fmt)
        path = self.state.media.stream(video, fmt)
        content_type = FLV if path.endswith(".flv") else MP4
        return Response(status=200, content_type=content_type, file=path, kind="stream", item=vid, fmt=fmt,
                        rangeable=True)

    # -- the data-feed service -----------------------------------------------------------------

    def _feed(self, scenario, path, params):
        parts = [urllib.parse.unquote(p) for p in path[len("/feeds/api/"):].strip("/").split("/")]
        if len(parts) == 2 and parts[0] == "playlists":
            lst = scenario.playlists.get(parts[1])
            return feeds.list_feed(scenario, lst, params) if lst else feeds.not_found(
                f"Playlist not found: {parts[1]}", parts[1])
        if len(parts) == 3 and parts[0] == "videos" and parts[2] == "responses":
            lst = scenario.responses.get(parts[1])
            if lst:
                return feeds.list_feed(scenario, lst, params)
            if parts[1] in scenario.videos:
                # A video without responses: an empty feed.
                empty = VideoList(kind="responses", key=parts[1], title="Video Responses", items=[])
                return feeds.list_feed(scenario, empty, params)
            return feeds.not_found(f"Video not found: {parts[1]}", parts[1])
        if len(parts) == 2 and parts[0] == "users":
            return feeds.profile_entry(scenario, parts[1])
        if len(parts) == 3 and parts[0] == "users" and parts[2] in ("uploads", "favorites", "playlists"):
            lst = scenario.user_list(parts[1], parts[2])
            return feeds.list_feed(scenario, lst, params) if lst else feeds.not_found(
                f"User not found: {parts[1]}", parts[1])
        return feeds.not_found(f"Invalid request URI {path}", "")

    # -- pictures ------------------------------------------------------------------------------

    def _thumbnail(self, scenario, path):
        match = re.fullmatch(r"/vi/([^/]+)/[A-Za-z0-9_]+\.jpg", path)
        if match:
            vid = match.group(1)
            video = scenario.videos.get(vid)
            if video is None or not video.thumbnail:
                return error_page(404, f"No picture for {vid}", kind="thumbnail", item=vid)
            picture = self.state.media.thumbnail(vid, video.thumb_size, video.thumb_noise)
            return Response(status=200, content_type=JPEG, file=picture, kind="thumbnail", item=vid,
                            rangeable=True)
        match = re.fullmatch(r"/i/([^/]+)/[A-Za-z0-9_]+\.jpg", path)
        if match:
            name = urllib.parse.unquote(match.group(1))
            user = scenario.users.get(name)
            if user is None or not user.thumbnail:
                return error_page(404, f"No picture for {name}", kind="thumbnail", item=name)
            picture = self.state.media.thumbnail("user:" + name, "88x88")
            return Response(status=200, content_type=JPEG, file=picture, kind="thumbnail", item=name,
                            rangeable=True)
        return None

    # -- the maker's web server ----------------------------------------------------------------

    def _maker(self, scenario, host, path):
        if path == "/update/VRNUpdate.xml":
            return manifest_reply(scenario)
        if host in LOCAL_HOSTS:
            return None
        # Solutions page, product pages and the rest: a plain page naming what was asked for.
        text = html_escape(path)
        return html_page(200, f"Varnelo - {text}", f"<h1>Varnelo</h1>\n<p>Page {text} on {html_escape(host)}.</p>",
                         kind="maker", item=path)
