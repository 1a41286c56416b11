"""The control channel (host "simulator.control"): request log, fault rules, scenario, media, reset."""

import hashlib
import json
import os
import urllib.parse

from .faults import FaultError
from .media import MediaError, VARIANTS
from .scenario import ScenarioError, load_file, load_text


def _reply(status, value):
    return status, (json.dumps(value, ensure_ascii=False, indent=None) + "\n").encode("utf-8")


def _error(status, message):
    return _reply(status, {"error": message})


def _params(query):
    return {name: value for name, value in urllib.parse.parse_qsl(query, keep_blank_values=True)}


def handle(state, method, path, query, body):
    """Answers one control request with (status, JSON bytes)."""
    params = _params(query)
    try:
        if path == "/log":
            entries = state.log.entries(wait=float(params.get("wait", "2")))
            for name in ("kind", "item", "host", "fmt"):
                if name in params:
                    entries = [e for e in entries if e[name] == params[name]]
            return _reply(200, entries)
        if path == "/log/clear":
            return _reply(200, {"cleared": state.log.clear()})
        if path == "/faults":
            if method == "POST":
                rules = json.loads(body.decode("utf-8") or "[]")
                rules = rules if isinstance(rules, list) else [rules]
                return _reply(200, [state.faults.add(rule) for rule in rules])
            if params:
                return _reply(200, state.faults.add(params))
            return _reply(200, state.faults.snapshot())
        if path == "/faults/clear":
            return _reply(200, {"removed": state.faults.clear_runtime()})
        if path == "/faults/remove":
            return _reply(200, {"removed": state.faults.remove(int(params.get("id", "0")))})
        if path == "/scenario":
            if method == "POST":
                state.load(load_text(body.decode("utf-8"), name=params.get("name", "posted")))
            elif "path" in params:
                state.load(load_file(params["path"]))
            else:
                return _reply(200, state.scenario.raw)
            return _reply(200, _summary(state))
        if path == "/reset":
            state.reload()
            state.faults.clear_runtime()
            state.log.clear()
            return _reply(200, _summary(state))
        if path == "/media":
            return _media(state, params)
        if path == "/status":
            return _reply(200, _summary(state))
    except (ScenarioError, FaultError) as error:
        return _error(400, str(error))
    except (ValueError, json.JSONDecodeError) as error:
        return _error(400, f"bad control request: {error}")
    except MediaError as error:
        return _error(500, str(error))
    return _error(404, f"unknown control path {path}; see tools/site-simulator/README.md")


def _summary(state):
    scenario = state.scenario
    return {"port": state.port, "scenario": scenario.name, "source": scenario.source,
            "media_dir": state.media.directory, "hosts": scenario.hosts, "videos": len(scenario.videos),
            "playlists": len(scenario.playlists), "users": len(scenario.users)}


def _media(state, params):
    """Makes (if needed) and describes one stream or thumbnail file, for byte-exact comparisons."""
    vid = params.get("video", "")
    video = state.scenario.videos.get(vid)
    if video is None:
        return _error(404, f"no video {vid!r} in the scenario")
    what = params.get("what", "stream")
    if what == "thumbnail":
        path = state.media.thumbnail(vid, video.thumb_size, video.thumb_noise)
    else:
        fmt = params.get("fmt", "none") or "none"
        if fmt not in VARIANTS:
            return _error(400, f"unknown format variant {fmt!r}")
        path = state.media.stream(video, fmt)
    digest = hashlib.sha256()
    with open(path, "rb") as handle:
        for block in iter(lambda: handle.read(1 << 20), b""):
            digest.update(block)
    return _reply(200, {"path": path, "size": os.path.getsize(path), "sha256": digest.hexdigest()})
