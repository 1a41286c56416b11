"""Atom feeds of the data-feed service: list pages with paging, and a user's profile entry."""

from .markup import xml_escape
from .response import ATOM, Response, error_page

NAMESPACES = ("xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/' "
              "xmlns:openSearch='http://a9.com/-/spec/opensearchrss/1.0/' "
              "xmlns:gd='http://schemas.google.com/g/2005' xmlns:yt='http://gdata.youtube.com/schemas/2007'")
UPDATED = "2009-06-01T12:00:00.000Z"
MAX_RESULTS_LIMIT = 50


def _wants(option, item):
    """Feed options name either all entries (true) or a list of ids."""
    return option is True or (isinstance(option, list) and item in option)


def _video_entry(scenario, vid, options):
    video = scenario.videos[vid]
    feed_host, base = scenario.hosts["feed"], scenario.hosts["base"]
    title = xml_escape(video.title)
    links = [f"<link rel='http://gdata.youtube.com/schemas/2007#video.responses' type='application/atom+xml' "
             f"href='http://{feed_host}/feeds/api/videos/{vid}/responses'/>"]
    if not _wants(options.get("no_alternate"), vid):
        links.append(f"<link rel='alternate' type='text/html' href='{base}/watch?v={vid}'/>")
    links.append(f"<link rel='self' type='application/atom+xml' href='http://{feed_host}/feeds/api/videos/{vid}'/>")
    group = ""
    if not _wants(options.get("no_group"), vid):
        thumb = f"http://{scenario.hosts['thumbnails']}/vi/{vid}/default.jpg"
        group = ("<media:group>"
                 f"<media:title type='plain'>{title}</media:title>"
                 f"<media:content url='{base}/v/{vid}' type='application/x-shockwave-flash' medium='video' "
                 f"isDefault='true' expression='full' duration='{video.length}' yt:format='5'/>"
                 f"<media:thumbnail url='{thumb}' height='90' width='120' time='00:00:01'/>"
                 f"<yt:duration seconds='{video.length}'/>"
                 "</media:group>")
    return ("<entry>"
            f"<id>http://{feed_host}/feeds/api/videos/{vid}</id>"
            f"<published>2008-05-01T12:00:00.000Z</published><updated>{UPDATED}</updated>"
            "<category scheme='http://schemas.google.com/g/2005#kind' "
            "term='http://gdata.youtube.com/schemas/2007#video'/>"
            f"<title type='text'>{title}</title>"
            f"<content type='text'>{title}</content>"
            + "".join(links) +
            f"<author><name>{xml_escape(video.author or 'varnelo')}</name></author>"
            + group +
            "<yt:statistics viewCount='1024' favoriteCount='8'/>"
            "</entry>")


def _playlist_entry(scenario, owner, pid, options):
    playlist = scenario.playlists[pid]
    feed_host, base = scenario.hosts["feed"], scenario.hosts["base"]
    total = sum(scenario.videos[v].length for v in playlist.items if v in scenario.videos)
    links = [f"<link rel='related' type='application/atom+xml' href='http://{feed_host}/feeds/api/users/{owner}'/>"]
    if not _wants(options.get("no_alternate"), pid):
        links.append(f"<link rel='alternate' type='text/html' href='{base}/view_play_list?p={pid}'/>")
    links.append(f"<link rel='self' type='application/atom+xml' "
                 f"href='http://{feed_host}/feeds/api/users/{owner}/playlists/{pid}'/>")
    # A duration that a reader of a user's playlists must not take over.
    group = "" if _wants(options.get("no_group"), pid) else f"<media:group><yt:duration seconds='{total}'/></media:group>"
    return ("<entry>"
            f"<id>http://{feed_host}/feeds/api/users/{owner}/playlists/{pid}</id>"
            f"<updated>{UPDATED}</updated>"
            f"<title type='text'>{xml_escape(playlist.title)}</title>"
            f"<content type='text' src='http://{feed_host}/feeds/api/playlists/{pid}'/>"
            + "".join(links) +
            f"<yt:countHint>{len(playlist.items)}</yt:countHint>" + group +
            "</entry>")


def _feed_path(lst):
    if lst.kind == "playlist":
        return f"/feeds/api/playlists/{lst.key}"
    if lst.kind == "responses":
        return f"/feeds/api/videos/{lst.key}/responses"
    return f"/feeds/api/users/{lst.key}/{lst.kind}"


def not_found(message, item):
    return error_page(404, message, kind="feed", item=item)


def list_feed(scenario, lst, query):
    """One page of a list's feed: entries from "start-index" (1-based), at most "max-results" of them."""
    if lst.feed == "error":
        return error_page(400, "Invalid request URI", kind="feed", item=lst.key)
    try:
        start = int(query.get("start-index", "1"))
        max_results = int(query.get("max-results", "25"))
    except ValueError:
        return error_page(400, "Invalid value for start-index or max-results parameter", kind="feed", item=lst.key)
    if start < 1 or max_results < 0 or max_results > MAX_RESULTS_LIMIT:
        return error_page(400, f"Invalid value for max-results parameter: {max_results}", kind="feed",
                          item=lst.key)

    options = lst.feed_options
    items = [] if lst.feed == "empty" else lst.items
    page = items[start - 1:start - 1 + max_results]
    if lst.kind == "playlists":
        entries = [_playlist_entry(scenario, lst.key, pid, options) for pid in page]
    else:
        entries = [_video_entry(scenario, vid, options) for vid in page]

    feed_host, base = scenario.hosts["feed"], scenario.hosts["base"]
    path = _feed_path(lst)
    total = options.get("total", len(items))
    head = [f"<id>http://{feed_host}{path}</id>", f"<updated>{UPDATED}</updated>",
            "<category scheme='http://schemas.google.com/g/2005#kind' "
            "term='http://gdata.youtube.com/schemas/2007#video'/>"]
    if not options.get("omit_title"):
        head.append(f"<title type='text'>{xml_escape(lst.title)}</title>")
    head += [f"<logo>http://{scenario.hosts['thumbnails']}/img/logo.gif</logo>",
             f"<link rel='alternate' type='text/html' href='{base}/'/>",
             f"<link rel='self' type='application/atom+xml' href='http://{feed_host}{path}"
             f"?start-index={start}&amp;max-results={max_results}'/>",
             f"<author><name>{xml_escape(lst.author or 'varnelo')}</name></author>",
             "<generator version='2.0' uri='http://gdata.youtube.com/'>YouTube data API</generator>"]
    counts = []
    if not options.get("omit_total"):
        counts.append(f"<openSearch:totalResults>{total}</openSearch:totalResults>")
    counts += [f"<openSearch:startIndex>{start}</openSearch:startIndex>",
               f"<openSearch:itemsPerPage>{max_results}</openSearch:itemsPerPage>"]
    if options.get("entries_before_total"):
        body = head + entries + counts
    else:
        body = head + counts + entries
    text = "<?xml version='1.0' encoding='UTF-8'?>\n<feed " + NAMESPACES + ">" + "".join(body) + "</feed>\n"
    return Response(status=200, content_type=ATOM, body=text.encode("utf-8"), kind="feed", item=lst.key)


def profile_entry(scenario, name):
    user = scenario.users.get(name)
    if user is None:
        return not_found(f"User not found: {name}", name)
    if user.profile == "error":
        return error_page(400, "Invalid request URI", kind="profile", item=name)
    feed_host, base = scenario.hosts["feed"], scenario.hosts["base"]
    thumb = ""
    if user.thumbnail:
        thumb = f"<media:thumbnail url='http://{scenario.hosts['thumbnails']}/i/{name}/1.jpg'/>"
    text = ("<?xml version='1.0' encoding='UTF-8'?>\n<entry " + NAMESPACES + ">"
            f"<id>http://{feed_host}/feeds/api/users/{name}</id><updated>{UPDATED}</updated>"
            f"<title type='text'>{xml_escape(user.display)} Channel</title>"
            f"<link rel='alternate' type='text/html' href='{base}/profile?user={name}'/>"
            f"<yt:username>{xml_escape(name)}</yt:username>" + thumb +
            "<yt:statistics videoWatchCount='0' viewCount='512' subscriberCount='16'/>"
            "</entry>\n")
    return Response(status=200, content_type=ATOM, body=text.encode("utf-8"), kind="profile", item=name)
