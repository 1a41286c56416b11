"""The maker's update manifest VRNUpdate.xml: version list by product number and key records."""

from .markup import xml_escape
from .response import XML, Response


def manifest_reply(scenario):
    manifest = scenario.manifest
    if manifest.get("raw") is not None:
        text = manifest["raw"]
    else:
        lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<VRNUpdate>", "  <Versions>"]
        lines += [f"    <Version>{xml_escape(str(v))}</Version>" for v in manifest["versions"]]
        lines.append("  </Versions>")
        for record in manifest["key_records"]:
            lines.append("  <KeyRecord>")
            if "key" in record:
                lines.append(f"    <Key>{xml_escape(str(record['key']))}</Key>")
            if "link" in record:
                lines.append(f"    <Link>{xml_escape(str(record['link']))}</Link>")
            lines.append("  </KeyRecord>")
        lines.append("</VRNUpdate>")
        text = "\n".join(lines) + "\n"
    return Response(status=200, content_type=XML, body=text.encode("utf-8"), kind="manifest", item="manifest")
