#!/usr/bin/env python3
"""Independent reader of the tags the tag editor writes: prints one "key=value" line per fact."""
import hashlib
import sys

from mutagen.id3 import ID3, ID3NoHeaderError, ParseID3v1


def main(path):
    try:
        tag = ID3(path, translate=False)
        if tag.version[0] != 2:
            raise ID3NoHeaderError("only an ID3v1 tag")
        print("v2.version=%d.%d.%d" % tag.version)
        for frame in tag.values():
            fid = frame.FrameID
            if fid == "APIC":
                key = "APIC.%d" % int(frame.type)
                print("%s.mime=%s" % (key, frame.mime))
                print("%s.size=%d" % (key, len(frame.data)))
                print("%s.sha1=%s" % (key, hashlib.sha1(frame.data).hexdigest()))
            elif fid == "COMM":
                key = "COMM.%s" % frame.desc
                print("%s.encoding=%d" % (key, int(frame.encoding)))
                print("%s.lang=%s" % (key, frame.lang))
                print("%s.text=%s" % (key, "/".join(frame.text)))
            elif fid == "TXXX":
                key = "TXXX.%s" % frame.desc
                print("%s.encoding=%d" % (key, int(frame.encoding)))
                print("%s.text=%s" % (key, "/".join(frame.text)))
            elif fid.startswith("T"):
                print("%s.encoding=%d" % (fid, int(frame.encoding)))
                print("%s.text=%s" % (fid, "/".join(str(t) for t in frame.text)))
                if fid == "TCON":
                    print("TCON.genres=%s" % "/".join(frame.genres))
    except ID3NoHeaderError:
        print("v2.none=1")
    with open(path, "rb") as f:
        f.seek(-128, 2)
        tail = f.read(128)
    v1 = ParseID3v1(tail)
    if v1 is None:
        print("v1.none=1")
    else:
        print("v1.present=1")
        for fid, frame in sorted(v1.items()):
            values = frame.genres if fid == "TCON" else frame.text
            print("v1.%s=%s" % (fid, "/".join(str(t) for t in values)))
        print("v1.comment.track.byte=%d" % tail[126])
        print("v1.genre.byte=%d" % tail[127])


if __name__ == "__main__":
    main(sys.argv[1])
