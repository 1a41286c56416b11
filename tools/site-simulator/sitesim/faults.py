"""Fault rules: which requests they hit (item, kind, host, path, variant, first K) and what they do to the answer."""

import threading

MATCH_KEYS = {"item": str, "kind": str, "host": str, "path": str, "fmt": str}
EFFECT_KEYS = {
    "status": int,  # answer with this status and an HTML error page (or "body")
    "body": str,  # replace the body with this text
    "content_type": str,
    "empty": bool,  # an empty body
    "redirect": str,  # 302 to this address
    "reset": bool,  # close the connection before any byte of the answer
    "drop_after": int,  # close the connection after this many body bytes
    "stall": float,  # seconds without a byte
    "stall_after": int,  # body bytes sent before the stall; -1 stalls before the status line
    "no_length": bool,  # no Content-Length; the end of the body is the end of the connection
    "rate": int,  # bytes per second at most
    "ignore_range": bool,  # answer a Range request with the whole body (200)
    "range_shift": int,  # answer a Range request with a range that starts this many bytes later
    "range_total": int,  # answer a Range request from another file of this many bytes (the stream changed)
    "pad_before": int,  # bytes of padding near the start of a page
    "pad_after": int,  # bytes of padding at the end of a page
    "big_page": bool,  # shorthand for 1,200,000 bytes of padding at the end
    "invalid_utf8": bool,  # bytes that are not UTF-8 inside the title
    "malformed_xml": bool,  # a syntax error after the first entry
    "doctype": str,  # entities | bomb | external | external_file
}
CONTROL_KEYS = {"count": int, "id": int, "hits": int, "source": str}
DOCTYPES = ("entities", "bomb", "external", "external_file")
BIG_PAGE_PADDING = 1_200_000


class FaultError(ValueError):
    """A fault rule with an unknown key or a value of the wrong type."""


def _convert(key, value, kind):
    if isinstance(value, str) and kind is not str:
        text = value.strip().lower()
        try:
            if kind is bool:
                if text in ("1", "true", "yes", "on", ""):
                    return True
                if text in ("0", "false", "no", "off"):
                    return False
                raise ValueError(text)
            return kind(text)
        except ValueError as error:
            raise FaultError(f"fault '{key}' needs a {kind.__name__}, not {value!r}") from error
    if kind is float and isinstance(value, int) and not isinstance(value, bool):
        return float(value)
    if kind is int and isinstance(value, bool):
        raise FaultError(f"fault '{key}' needs a whole number, not {value!r}")
    if not isinstance(value, kind):
        raise FaultError(f"fault '{key}' needs a {kind.__name__}, not {value!r}")
    return value


def normalise(rule):
    """A checked copy of a rule; unknown keys and wrong types are refused with a message."""
    if not isinstance(rule, dict):
        raise FaultError("a fault rule must be an object of keys and values")
    result = {}
    for key, value in rule.items():
        kind = MATCH_KEYS.get(key) or EFFECT_KEYS.get(key) or CONTROL_KEYS.get(key)
        if kind is None:
            raise FaultError(f"unknown fault key {key!r}")
        result[key] = _convert(key, value, kind)
    if "doctype" in result and result["doctype"] not in DOCTYPES:
        raise FaultError(f"fault 'doctype' must be one of {', '.join(DOCTYPES)}")
    if not any(key in EFFECT_KEYS for key in result):
        raise FaultError("a fault rule needs at least one effect (status, drop_after, stall, ...)")
    if result.get("count", 1) < 0:
        raise FaultError("fault 'count' must not be negative")
    if result.pop("big_page", False):
        result.setdefault("pad_after", BIG_PAGE_PADDING)
    return result


class FaultRules:
    """Rules from the scenario file and rules set at run time; every match of a counted rule uses it up."""

    def __init__(self):
        self._lock = threading.Lock()
        self._rules = []
        self._next_id = 1

    def replace_scenario_rules(self, rules):
        checked = [normalise(rule) for rule in rules]
        with self._lock:
            self._rules = [r for r in self._rules if r.get("source") == "runtime"]
            for rule in checked:
                self._insert(rule, "scenario")

    def _insert(self, rule, source):
        rule["id"] = self._next_id
        rule["hits"] = 0
        rule["source"] = source
        self._next_id += 1
        self._rules.append(rule)
        return dict(rule)

    def add(self, rule):
        checked = normalise(rule)
        with self._lock:
            return self._insert(checked, "runtime")

    def clear_runtime(self):
        with self._lock:
            removed = sum(1 for r in self._rules if r["source"] == "runtime")
            self._rules = [r for r in self._rules if r["source"] != "runtime"]
            return removed

    def remove(self, rule_id):
        with self._lock:
            before = len(self._rules)
            self._rules = [r for r in self._rules if r["id"] != rule_id]
            return before - len(self._rules)

    def snapshot(self):
        with self._lock:
            return [dict(r) for r in self._rules]

    def take(self, request):
        """Effects of every rule the request matches, later rules winning; returns (effects, rule ids)."""
        effects, ids = {}, []
        with self._lock:
            for rule in self._rules:
                if "count" in rule and rule["hits"] >= rule["count"]:
                    continue
                if not _matches(rule, request):
                    continue
                rule["hits"] += 1
                ids.append(rule["id"])
                effects.update({k: v for k, v in rule.items() if k in EFFECT_KEYS})
        return effects, ids


def _matches(rule, request):
    for key in MATCH_KEYS:
        if key not in rule:
            continue
        if key == "path":
            if rule["path"] not in request["target"]:
                return False
        elif rule[key] != request.get(key, ""):
            return False
    return True


# -- what the effects do to a body held in memory ----------------------------------------------


def _after_first_line(body):
    newline = body.find(b"\n")
    return newline + 1 if newline >= 0 else 0


def _is_markup(content_type):
    return "html" in content_type or "xml" in content_type


def _title_position(body):
    """Just inside the first title: the element's text in pages and feeds, the value in a form reply."""
    start = body.find(b"<title")
    if start >= 0:
        end = body.find(b">", start)
        if end >= 0:
            return end + 1
    start = body.find(b"title=")
    if start >= 0:
        return start + len(b"title=")
    return _after_first_line(body)


def _doctype(kind, port):
    if kind == "entities":
        return b"<!DOCTYPE feed [<!ENTITY maker \"Varnelo\">]>\n", b"&maker; "
    if kind == "bomb":
        levels = [b"<!ENTITY lol0 \"lol\">"]
        for n in range(1, 10):
            levels.append(b"<!ENTITY lol%d \"" % n + (b"&lol%d;" % (n - 1)) * 10 + b"\">")
        return b"<!DOCTYPE feed [" + b"".join(levels) + b"]>\n", b"&lol9;"
    if kind == "external":
        url = b"http://127.0.0.1:%d/external.dtd" % port
        return b"<!DOCTYPE feed [<!ENTITY ext SYSTEM \"" + url + b"\">]>\n", b"&ext;"
    return b"<!DOCTYPE feed [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>\n", b"&ext;"


CHANGED_FILE_PATTERN = b"changed stream "


def changed_file(size):
    """The bytes of another file of `size` bytes: what a stream that changed on the server serves."""
    return (CHANGED_FILE_PATTERN * (size // len(CHANGED_FILE_PATTERN) + 1))[:max(size, 0)]


def transform_body(body, content_type, effects, port):
    """Applies the effects that change the bytes of a page, feed or reply."""
    if effects.get("invalid_utf8"):
        at = _title_position(body)
        body = body[:at] + b"\xff\xfe\xc3\x28" + body[at:]
    if effects.get("doctype"):
        declaration, use = _doctype(effects["doctype"], port)
        at = _after_first_line(body) if body.startswith(b"<?xml") else 0
        body = body[:at] + declaration + body[at:]
        title = _title_position(body)
        body = body[:title] + use + body[title:]
    if effects.get("malformed_xml"):
        at = body.find(b"</entry>")
        at = at + len(b"</entry>") if at >= 0 else len(body) // 2
        body = body[:at] + b"<broken attribute=unquoted>" + body[at:]
    before, after = effects.get("pad_before", 0), effects.get("pad_after", 0)
    if before or after:
        if _is_markup(content_type):
            def pad(n):
                return b"<!--" + b"p" * max(n - 7, 0) + b"-->" if n else b""
        elif "form" in content_type:
            def pad(n):
                return (b"&pad=" + b"p" * max(n - 5, 0)) if n else b""
        else:
            def pad(n):
                return b"\0" * n
        if before:
            at = _after_first_line(body) if _is_markup(content_type) else 0
            text = pad(before)
            if "form" in content_type:
                text = b"pad=" + b"p" * max(before - 5, 0) + b"&"
            body = body[:at] + text + body[at:]
        if after:
            body = body + pad(after)
    return body
