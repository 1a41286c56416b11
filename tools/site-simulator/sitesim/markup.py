"""Escaping and small text helpers shared by the page, feed and reply builders."""

import urllib.parse


def html_escape(text):
    # The site escaped the apostrophe with a three-digit numeric reference; readers rely on that form.
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&#039;"))


def xml_escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace("'", "&apos;").replace('"', "&quot;"))


def form_encode(pairs):
    """application/x-www-form-urlencoded text of (name, value) pairs, UTF-8, spaces as '+'."""
    return "&".join(f"{urllib.parse.quote_plus(name)}={urllib.parse.quote_plus(str(value), encoding='utf-8')}"
                    for name, value in pairs)


def run_time(seconds):
    """The run-time text list pages show: "4:07", or "1:02:03" from an hour on."""
    hours, rest = divmod(int(seconds), 3600)
    minutes, secs = divmod(rest, 60)
    if hours:
        return f"{hours}:{minutes:02d}:{secs:02d}"
    return f"{minutes}:{secs:02d}"
