"""The information request's reply: form-encoded pairs with status, title, token, length and thumbnail."""

from .markup import form_encode
from .response import FORM, Response


def info_reply(scenario, video_id):
    video = scenario.videos.get(video_id)
    if video is None:
        pairs = [("status", "fail"), ("errorcode", "2"), ("reason", "Invalid parameters.")]
    elif video.info == "empty":
        pairs = []
    elif video.info == "fail":
        pairs = [("status", "fail"), ("errorcode", "150"), ("reason", video.reason)]
    else:
        pairs = [("status", "ok"), ("author", video.author or "varnelo"), ("video_id", video.id),
                 ("title", video.title), ("length_seconds", video.length), ("token", video.token)]
        if video.thumbnail:
            pairs.append(("thumbnail_url", f"http://{scenario.hosts['thumbnails']}/vi/{video.id}/default.jpg"))
        pairs += [("fmt_map", ",".join(f for f in video.formats if f != "none")), ("allow_embed", "1")]
    return Response(status=200, content_type=FORM, body=form_encode(pairs).encode("ascii"), kind="info",
                    item=video_id)
