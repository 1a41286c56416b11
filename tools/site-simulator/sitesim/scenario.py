"""Reads a scenario file (videos, lists, users, manifest, faults) into the tables the answers are built from."""

import base64
import copy
import hashlib
import json
import zlib
from dataclasses import dataclass, field

from . import hosts

# Format variants of a stream: "none" is the address without a "&fmt=" suffix.
FORMATS = ("none", "6", "18", "22", "34", "35")

LIST_KINDS = ("playlist", "uploads", "favorites", "playlists", "responses")


class ScenarioError(ValueError):
    """A scenario that cannot be used; the message names the item and the field."""


@dataclass
class Video:
    id: str
    title: str
    length: int = 0
    token: str = ""
    info: str = "ok"  # ok | fail | empty
    reason: str = ""
    watch: str = "ok"  # ok | error | empty
    error_box: str = ""
    formats: tuple = FORMATS
    tone: float = 440.0
    level: float = 0.0  # dB added to the tone's usual level (1/8 of full scale)
    seconds: float = 5.0
    long: bool = False
    thumbnail: bool = True
    thumb_size: str = "120x90"
    thumb_noise: int = 0
    run_time: str = ""  # overrides the run time text that list pages show
    author: str = ""
    responses: list = field(default_factory=list)
    responses_feed: str = "ok"
    responses_page: str = "ok"


@dataclass
class VideoList:
    """One list as the feed service and the list pages show it."""

    kind: str  # one of LIST_KINDS
    key: str  # playlist id, user name or video id
    title: str
    items: list  # video ids, or playlist ids for kind "playlists"
    feed: str = "ok"  # ok | error | empty
    feed_options: dict = field(default_factory=dict)
    page: str = "ok"  # ok | error | empty | empty_then_error
    error_box: str = ""
    page_size: int = 20
    item_count: object = None  # None: no item-count span; otherwise the number shown
    wrap: bool = False
    h1: bool = True
    author: str = ""


@dataclass
class User:
    name: str
    display: str
    thumbnail: bool = True
    profile: str = "ok"  # ok | error
    uploads: VideoList = None
    favorites: VideoList = None
    playlists: VideoList = None


def default_token(video_id):
    digest = hashlib.sha1(video_id.encode("utf-8")).digest()
    return base64.urlsafe_b64encode(digest).decode("ascii")[:24] + "="


def default_tone(video_id):
    # Distinct audible tones, so that converted files can be told apart by ear and by analysis.
    return 220.0 + (zlib.crc32(video_id.encode("utf-8")) % 64) * 12.5


def _require(cond, where, message):
    if not cond:
        raise ScenarioError(f"{where}: {message}")


def _choice(value, allowed, where, name):
    _require(value in allowed, where, f"'{name}' must be one of {', '.join(allowed)}, not {value!r}")
    return value


def _int(value, where, name, minimum=0):
    _require(isinstance(value, int) and not isinstance(value, bool) and value >= minimum, where,
             f"'{name}' must be a whole number >= {minimum}, not {value!r}")
    return value


class Scenario:
    """All content of one scenario, with the raw JSON it came from."""

    def __init__(self, data, source=""):
        _require(isinstance(data, dict), "scenario", "the top level must be a JSON object")
        self.raw = copy.deepcopy(data)
        self.source = source
        self.name = data.get("name", source or "inline")
        self.hosts = hosts.defaults()
        for key, value in data.get("hosts", {}).items():
            _require(key in self.hosts, "hosts", f"unknown host role {key!r}")
            self.hosts[key] = value
        self.videos = {}
        self.playlists = {}
        self.users = {}
        self.responses = {}
        # Fault rules from the file: global ones and those given per item (the item is filled in).
        self.faults = [dict(rule) for rule in data.get("faults", [])]
        self.addresses = data.get("addresses", {})

        for vid, fields in data.get("videos", {}).items():
            self._add_video(vid, fields)
        for pid, fields in data.get("playlists", {}).items():
            self._add_playlist(pid, fields)
        for name, fields in data.get("users", {}).items():
            self._add_user(name, fields)
        for video in list(self.videos.values()):
            if video.responses:
                where = f"video {video.id}"
                for rid in video.responses:
                    _require(rid in self.videos, where, f"response {rid!r} is not a video of the scenario")
                self.responses[video.id] = VideoList(
                    kind="responses", key=video.id, title=f"Video Responses to \"{video.title}\"",
                    items=list(video.responses), feed=video.responses_feed, page=video.responses_page,
                    page_size=max(len(video.responses), 1), h1=True)
        self._check_references()
        self.manifest = self._read_manifest(data.get("manifest", {}))

    # -- items -------------------------------------------------------------------------------

    def _add_video(self, vid, fields, generated=False):
        where = f"video {vid}"
        _require(isinstance(fields, dict), where, "must be a JSON object")
        _require(vid and all(c.isalnum() or c in "-_" for c in vid), where,
                 "an id holds only letters, digits, '-' and '_'")
        video = Video(id=vid, title=fields.get("title", vid), token=fields.get("token", default_token(vid)),
                      tone=fields.get("tone", default_tone(vid)))
        video.length = _int(fields.get("length", 0), where, "length")
        video.info = _choice(fields.get("info", "ok"), ("ok", "fail", "empty"), where, "info")
        video.reason = fields.get("reason", "This video is not available.")
        video.watch = _choice(fields.get("watch", "ok"), ("ok", "error", "empty"), where, "watch")
        video.error_box = fields.get("error_box", "This video has been removed by the user.")
        formats = fields.get("formats", list(FORMATS))
        for fmt in formats:
            _choice(fmt, FORMATS, where, "formats")
        video.formats = tuple(formats)
        video.seconds = float(fields.get("seconds", 5))
        level = fields.get("level", 0)
        _require(isinstance(level, (int, float)) and not isinstance(level, bool) and -60 <= level <= 18, where,
                 f"'level' must be a number of dB from -60 to 18, not {level!r}")
        video.level = float(level)
        video.long = bool(fields.get("long", False))
        video.thumbnail = bool(fields.get("thumbnail", True))
        video.thumb_size = fields.get("thumb_size", "120x90")
        video.thumb_noise = _int(fields.get("thumb_noise", 0), where, "thumb_noise")
        video.run_time = fields.get("run_time", "")
        video.author = fields.get("author", "")
        video.responses = list(fields.get("responses", []))
        video.responses_feed = _choice(fields.get("responses_feed", "ok"), ("ok", "error", "empty"), where,
                                       "responses_feed")
        video.responses_page = _choice(fields.get("responses_page", "ok"),
                                       ("ok", "error", "empty", "empty_then_error"), where, "responses_page")
        self.videos[vid] = video
        self._item_faults(vid, fields, where)

    def _item_faults(self, item, fields, where):
        for rule in fields.get("faults", []):
            _require(isinstance(rule, dict), where, "each fault must be a JSON object")
            rule = dict(rule)
            rule.setdefault("item", item)
            self.faults.append(rule)

    def _generate(self, gen, where):
        """Makes the videos a list asks for in its "generate" block and returns their ids."""
        prefix = gen.get("prefix")
        _require(isinstance(prefix, str) and prefix, where, "'generate' needs a 'prefix'")
        count = _int(gen.get("count", 0), where, "generate.count", 1)
        width = max(3, len(str(count)))
        pattern = gen.get("title", "Track {n}")
        ids = []
        for n in range(1, count + 1):
            vid = f"{prefix}{n:0{width}d}"
            if vid not in self.videos:
                fields = {"title": pattern.format(n=n), "length": 30 + (n * 37) % 600}
                fields.update(gen.get("video", {}))
                self._add_video(vid, fields, generated=True)
            ids.append(vid)
        return ids

    def _read_list(self, kind, key, fields, where, default_title):
        _require(isinstance(fields, dict), where, "must be a JSON object")
        items = list(fields.get("items", []))
        if "generate" in fields:
            items += self._generate(fields["generate"], where)
        lst = VideoList(kind=kind, key=key, title=fields.get("title", default_title), items=items)
        lst.feed = _choice(fields.get("feed", "ok"), ("ok", "error", "empty"), where, "feed")
        lst.feed_options = dict(fields.get("feed_options", {}))
        lst.page = _choice(fields.get("page", "ok"), ("ok", "error", "empty", "empty_then_error"), where, "page")
        lst.error_box = fields.get("error_box", "This list is not available.")
        lst.page_size = _int(fields.get("page_size", 20), where, "page_size", 1)
        count = fields.get("item_count", True)
        if count is True:
            lst.item_count = len(items)
        elif count is False or count is None:
            lst.item_count = None
        else:
            lst.item_count = _int(count, where, "item_count")
        lst.wrap = bool(fields.get("wrap", False))
        lst.h1 = bool(fields.get("h1", kind in ("playlist", "responses")))
        lst.author = fields.get("author", "")
        self._item_faults(key, fields, where)
        return lst

    def _add_playlist(self, pid, fields):
        where = f"playlist {pid}"
        self.playlists[pid] = self._read_list("playlist", pid, fields, where, pid)

    def _add_user(self, name, fields):
        where = f"user {name}"
        _require(isinstance(fields, dict), where, "must be a JSON object")
        display = fields.get("display", name)
        user = User(name=name, display=display)
        user.thumbnail = bool(fields.get("thumbnail", True))
        user.profile = _choice(fields.get("profile", "ok"), ("ok", "error"), where, "profile")
        defaults = {key: fields[key] for key in ("feed", "page", "page_size", "error_box") if key in fields}
        for kind, title in (("uploads", f"Videos of {display}"), ("favorites", f"Favorites of {display}"),
                            ("playlists", f"Playlists of {display}")):
            part = dict(defaults)
            part.update(fields.get(kind, {}) if isinstance(fields.get(kind, {}), dict) else {"items": fields[kind]})
            if kind == "playlists":
                part.setdefault("item_count", False)
            lst = self._read_list(kind, name, part, f"{where} {kind}", title)
            lst.author = name
            setattr(user, kind, lst)
        self.users[name] = user

    def _check_references(self):
        for lst in self.all_lists():
            where = f"{lst.kind} {lst.key}"
            table = self.playlists if lst.kind == "playlists" else self.videos
            for item in lst.items:
                _require(item in table, where, f"entry {item!r} is not defined in the scenario")

    def _read_manifest(self, fields):
        _require(isinstance(fields, dict), "manifest", "must be a JSON object")
        manifest = {
            "versions": list(fields.get("versions", [])),
            "key_records": list(fields.get("key_records", [])),
            "raw": fields.get("raw"),
        }
        for record in manifest["key_records"]:
            _require(isinstance(record, dict), "manifest", "each key record must be a JSON object")
        return manifest

    # -- lookups -----------------------------------------------------------------------------

    def all_lists(self):
        yield from self.playlists.values()
        for user in self.users.values():
            yield user.uploads
            yield user.favorites
            yield user.playlists
        yield from self.responses.values()

    def user_list(self, name, view):
        user = self.users.get(name)
        if user is None:
            return None
        return {"videos": user.uploads, "uploads": user.uploads, "favorites": user.favorites,
                "playlists": user.playlists}.get(view)


def load_file(path):
    try:
        with open(path, "r", encoding="utf-8") as handle:
            data = json.load(handle)
    except OSError as error:
        raise ScenarioError(f"cannot read scenario file {path}: {error.strerror}") from error
    except json.JSONDecodeError as error:
        raise ScenarioError(f"scenario file {path} is not valid JSON: {error}") from error
    return Scenario(data, source=path)


def load_text(text, name="posted"):
    """A scenario sent as text; it has no file, so a reset rebuilds it from the same text."""
    try:
        data = json.loads(text)
    except json.JSONDecodeError as error:
        raise ScenarioError(f"scenario is not valid JSON: {error}") from error
    scenario = Scenario(data)
    if "name" not in data:
        scenario.name = name
    return scenario
