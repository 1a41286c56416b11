"""HTML pages of the site: the watch page, list pages (playlists, profiles, responses) and error boxes."""

import urllib.parse

from .markup import html_escape, run_time
from .response import Response, html_page

SITE_TITLE = "YouTube - Broadcast Yourself."
MASTHEAD = ("<div id=\"masthead\"><a href=\"/\" class=\"logo\">YouTube</a>"
            "<form action=\"/results\" method=\"get\"><input name=\"search_query\" type=\"text\"></form></div>")


def error_box(text):
    return f"<div id=\"error-box\" class=\"errorBox\">{text}</div>"


def site_error_page(text, kind, item):
    """The site's own error page: its usual frame and an error box, status 200."""
    return html_page(200, SITE_TITLE, f"{MASTHEAD}\n{error_box(text)}", kind=kind, item=item)


def empty_page(kind, item):
    return Response(status=200, body=b"", kind=kind, item=item)


# -- watch page --------------------------------------------------------------------------------


def watch_page(scenario, video_id):
    video = scenario.videos.get(video_id)
    if video is None:
        return site_error_page("This video is no longer available.", "watch", video_id)
    if video.watch == "error":
        return site_error_page(video.error_box, "watch", video_id)
    title = html_escape(video.title)
    base = scenario.hosts["base"]
    parts = [MASTHEAD, f"<div id=\"watch-vid-title\"><h1>{title}</h1></div>",
             "<div id=\"watch-player-div\"><div id=\"watch-noplayer-div\">"
             "You either have JavaScript turned off or an old version of the player.</div></div>"]
    if video.watch == "ok":
        # The player's arguments: the resolver reads the token after "t" and the length after "length_seconds".
        token = urllib.parse.quote(video.token, safe="")
        parts.append(
            "<script type=\"text/javascript\">\n"
            f"\tvar swfArgs = {{\"BASE_YT_URL\": \"{base}/\", \"video_id\": \"{video.id}\", \"l\": {video.length}, "
            f"\"sk\": \"{video.id[::-1]}\", \"fmt_map\": \"\", \"t\": \"{token}\", \"hl\": \"en\", "
            f"\"plid\": \"AARp{video.id}\", \"length_seconds\": \"{video.length}\", \"vq\": null}};\n"
            "</script>")
    if video.responses:
        parts.append(f"<div id=\"watch-video-responses\"><a href=\"/video_response_view_all?v={video.id}\">"
                     f"Video Responses ({len(video.responses)})</a></div>")
    if video.author:
        parts.append(f"<div id=\"watch-channel\"><a href=\"/user/{video.author}\">{html_escape(video.author)}</a></div>")
    return html_page(200, f"YouTube - {title}", "\n".join(parts), kind="watch", item=video_id)


# -- list pages --------------------------------------------------------------------------------


def _page_items(lst, first, count):
    """Entries shown from position `first`; past its end a wrapping list shows its first page again."""
    if lst.wrap and first >= len(lst.items):
        first = 0
    return lst.items[first:first + count]


def _video_entry(scenario, vid):
    video = scenario.videos[vid]
    title = html_escape(video.title)
    thumb = f"http://{scenario.hosts['thumbnails']}/vi/{vid}/default.jpg"
    time_text = video.run_time or run_time(video.length)
    return ("<div class=\"video-entry\">\n"
            f"\t<div class=\"video-thumb\"><a href=\"/watch?v={vid}\"><img src=\"{thumb}\" alt=\"\"></a></div>\n"
            f"\t<span id=\"video-run-time-{vid}\">{time_text}</span>\n"
            f"\t<a id=\"video-short-title-{vid}\" href=\"/watch?v={vid}\" title=\"{title}\">{title}</a>\n"
            "</div>")


def _playlist_entry(scenario, pid):
    playlist = scenario.playlists[pid]
    # The playlist's title is followed by markup inside the link: readers take the text up to the next "<".
    return ("<div class=\"playlist-entry\">\n"
            f"\t<div class=\"title\"><a href=\"/view_play_list?p={pid}\">{html_escape(playlist.title)}"
            f"<span class=\"video-count\"> ({len(playlist.items)} videos)</span></a></div>\n"
            "</div>")


def list_page(scenario, lst, first, toggles, next_link=""):
    """One page of a list: entries from position `first`, `lst.page_size` of them."""
    kind, item = "page", lst.key
    if lst.page == "empty":
        return empty_page(kind, item)
    if lst.page == "empty_then_error":
        # The first reading is empty, the reading right after it shows the error box, and so on.
        key = (lst.kind, lst.key)
        toggles[key] = toggles.get(key, 0) + 1
        if toggles[key] % 2 == 1:
            return empty_page(kind, item)
        return site_error_page(lst.error_box, kind, item)
    if lst.page == "error":
        return site_error_page(lst.error_box, kind, item)

    title = html_escape(lst.title)
    parts = [MASTHEAD]
    if lst.h1:
        parts.append(f"<div id=\"list-header\"><h1>{title}</h1></div>")
    if lst.item_count is not None:
        parts.append(f"<div class=\"channel-box-count\">Videos (<span name=\"channel-box-item-count\">"
                     f"{lst.item_count}</span>)</div>")
    if lst.kind == "playlists":
        entries = [_playlist_entry(scenario, pid) for pid in lst.items]
    else:
        entries = [_video_entry(scenario, vid) for vid in _page_items(lst, first, lst.page_size)]
    parts.append("<div id=\"list-entries\">\n" + "\n".join(entries) + "\n</div>")
    if next_link and lst.kind != "playlists":
        parts.append(f"<div class=\"pagination\"><a href=\"{html_escape(next_link)}\">Next</a></div>")
    return html_page(200, f"YouTube - {title}", "\n".join(parts), kind=kind, item=item)


def playlist_page(scenario, pid, page_number, toggles):
    lst = scenario.playlists.get(pid)
    if lst is None:
        return site_error_page("This playlist does not exist.", "page", pid)
    page_number = max(page_number, 1)
    next_link = f"/view_play_list?p={pid}&page={page_number + 1}"
    return list_page(scenario, lst, (page_number - 1) * lst.page_size, toggles, next_link)


def profile_page(scenario, user, view, start, toggles):
    if user not in scenario.users:
        return site_error_page("This user account does not exist.", "page", user)
    lst = scenario.user_list(user, view)
    if lst is None:
        # Groups, friends, subscribers, subscriptions: pages the program does not read.
        title = html_escape(f"{view or 'profile'} of {scenario.users[user].display}")
        return html_page(200, f"YouTube - {title}", f"{MASTHEAD}\n<p>{title}</p>", kind="page", item=user)
    next_link = f"/profile?user={user}&view={view}&start={start + lst.page_size}"
    return list_page(scenario, lst, start, toggles, next_link)


def responses_page(scenario, video_id, toggles):
    lst = scenario.responses.get(video_id)
    if lst is None:
        if video_id in scenario.videos:
            return html_page(200, "YouTube - Video Responses", f"{MASTHEAD}\n<p>No video responses.</p>",
                             kind="page", item=video_id)
        return site_error_page("This video is no longer available.", "page", video_id)
    return list_page(scenario, lst, 0, toggles)


def plain_page(title, text, kind="page", item=""):
    return html_page(200, f"YouTube - {html_escape(title)}", f"{MASTHEAD}\n<p>{html_escape(text)}</p>",
                     kind=kind, item=item)
