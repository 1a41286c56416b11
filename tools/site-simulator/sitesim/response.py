"""One answer before faults and ranges are applied: status, type, a body in memory or a media file."""

import http
import os
from dataclasses import dataclass, field

from .markup import html_escape

HTML = "text/html; charset=utf-8"
ATOM = "application/atom+xml; charset=UTF-8"
FORM = "application/x-www-form-urlencoded"
XML = "text/xml; charset=utf-8"
JPEG = "image/jpeg"
WEBP = "image/webp"
RSS = "application/rss+xml; charset=utf-8"
MP4 = "video/mp4"
FLV = "video/x-flv"


@dataclass
class Response:
    status: int = 200
    content_type: str = HTML
    body: bytes = b""
    file: str = ""  # media answers are sent from this file instead of body
    kind: str = "other"  # endpoint family, used by fault rules and the request log
    item: str = ""  # video id, list id or user name the request is about
    fmt: str = ""  # format variant of a stream request ("none" without suffix)
    rangeable: bool = False  # whether a Range header is honoured
    headers: list = field(default_factory=list)

    def size(self):
        return os.path.getsize(self.file) if self.file else len(self.body)


def html_page(status, title, body_html, kind="other", item=""):
    text = ("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
            "<html lang=\"en\">\n<head>\n"
            "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">\n"
            f"<title>{title}</title>\n</head>\n<body>\n{body_html}\n</body>\n</html>\n")
    return Response(status=status, content_type=HTML, body=text.encode("utf-8"), kind=kind, item=item)


def reason_phrase(status):
    try:
        return http.HTTPStatus(status).phrase
    except ValueError:
        return "Status"


def error_page(status, message, kind="other", item=""):
    """An HTML error page as a web server shows it, without any of the site's markers."""
    reason = reason_phrase(status)
    return html_page(status, f"{status} {reason}", f"<h2>Error {status}: {reason}</h2>\n<p>{html_escape(message)}</p>",
                     kind=kind, item=item)
