"""Streams and thumbnails made with the ffmpeg command-line tool on first use, cached by their parameters."""

import hashlib
import json
import os
import subprocess
import threading
import zlib

# Container, picture size, video and audio bit rates of each format variant.
VARIANTS = {
    "none": ("mp4", "320x240", "500k", "96k"),
    "6": ("flv", "320x240", "600k", "96k"),
    "18": ("mp4", "480x360", "800k", "128k"),
    "22": ("mp4", "640x360", "1200k", "160k"),
    "34": ("flv", "480x360", "900k", "128k"),
    "35": ("flv", "640x480", "1300k", "128k"),
}
LONG_SECONDS = 720.0
GENERATOR_VERSION = 1


class MediaError(RuntimeError):
    """ffmpeg is missing or failed; the message holds what it said."""


def default_directory():
    override = os.environ.get("VARNELO_SITE_SIMULATOR_MEDIA")
    if override:
        return override
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "varnelo-site-simulator")


class MediaStore:
    def __init__(self, directory=None):
        self.directory = directory or default_directory()
        self._locks = {}
        self._locks_guard = threading.Lock()

    def _lock_for(self, key):
        with self._locks_guard:
            return self._locks.setdefault(key, threading.Lock())

    def _path(self, params, extension):
        digest = hashlib.sha256(json.dumps(params, sort_keys=True).encode("utf-8")).hexdigest()[:32]
        return os.path.join(self.directory, f"{digest}.{extension}")

    def _make(self, params, extension, arguments, finish=None):
        path = self._path(params, extension)
        if os.path.exists(path):
            return path
        with self._lock_for(path):
            if os.path.exists(path):
                return path
            os.makedirs(self.directory, exist_ok=True)
            # Written under a private name and renamed, so that other simulator processes never see half a file.
            temporary = f"{path}.{os.getpid()}.{threading.get_ident()}.part.{extension}"
            command = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"] + arguments + [
                "-map_metadata", "-1", "-fflags", "+bitexact", "-flags", "+bitexact", temporary]
            try:
                result = subprocess.run(command, capture_output=True, text=True, timeout=600)
            except FileNotFoundError as error:
                raise MediaError("ffmpeg is not installed (Debian package ffmpeg)") from error
            except subprocess.TimeoutExpired as error:
                raise MediaError(f"ffmpeg took too long for {path}") from error
            if result.returncode != 0 or not os.path.exists(temporary):
                if os.path.exists(temporary):
                    os.unlink(temporary)
                raise MediaError(f"ffmpeg failed ({result.returncode}): {result.stderr.strip()[-2000:]}")
            if finish:
                finish(temporary)
            os.replace(temporary, path)
        return path

    def stream(self, video, fmt):
        """The file of one format variant of a video; made on first request."""
        container, size, vrate, arate = VARIANTS[fmt]
        seconds, fps = video.seconds, 25
        if video.long:
            seconds, size, fps, vrate = max(seconds, LONG_SECONDS), "320x240", 10, "1000k"
        params = {"v": GENERATOR_VERSION, "what": "stream", "container": container, "size": size, "fps": fps,
                  "vrate": vrate, "arate": arate, "seconds": seconds, "tone": video.tone}
        if video.level:
            params["level"] = video.level  # only then, so that the other streams keep their cached files
        # A little noise keeps the encoder near its bit rate, so streams are large enough for resume tests.
        picture = f"testsrc2=size={size}:rate={fps}:duration={seconds},noise=alls=20:allf=t"
        sound = f"sine=frequency={video.tone}:sample_rate=44100:duration={seconds}"
        if video.level:
            sound += f",volume={video.level}dB"
        arguments = ["-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound]
        if container == "mp4":
            arguments += ["-c:v", "libx264", "-preset", "ultrafast", "-b:v", vrate, "-pix_fmt", "yuv420p",
                          "-c:a", "aac", "-b:a", arate, "-movflags", "+faststart", "-f", "mp4"]
        else:
            arguments += ["-c:v", "flv", "-b:v", vrate, "-c:a", "libmp3lame", "-b:a", arate, "-ar", "44100",
                          "-f", "flv"]
        return self._make(params, container, arguments)

    def thumbnail(self, key, size="120x90", noise=0):
        """A small JPEG picture whose colours follow `key`, so that every video's picture differs."""
        hue = zlib.crc32(key.encode("utf-8")) % 360
        params = {"v": GENERATOR_VERSION, "what": "thumbnail", "size": size, "hue": hue, "noise": noise,
                  "key": key}
        picture = f"testsrc=size={size}:rate=1:duration=1,hue=h={hue}"
        if noise:
            picture += f",noise=alls={noise}:allf=t"
        arguments = ["-f", "lavfi", "-i", picture, "-frames:v", "1", "-q:v", "4", "-pix_fmt", "yuvj420p",
                     "-c:v", "mjpeg", "-f", "image2"]
        return self._make(params, "jpg", arguments, lambda path: _add_jpeg_comment(path, key))


def _add_jpeg_comment(path, text):
    """Puts a comment segment after the start marker, so that pictures of equal colours still differ."""
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:2] != b"\xff\xd8":
        raise MediaError(f"ffmpeg wrote no JPEG to {path}")
    comment = text.encode("utf-8")[:60000]
    segment = b"\xff\xfe" + (len(comment) + 2).to_bytes(2, "big") + comment
    with open(path, "wb") as handle:
        handle.write(data[:2] + segment + data[2:])
