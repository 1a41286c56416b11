"""Host names the simulator answers for; they mirror resolver/sitehosts.h and frontend/shell/makerhost.h."""

MAIN_HOST = "www.youtube.com"
BARE_HOST = "youtube.com"
FEED_HOST = "gdata.youtube.com"
BASE_ADDRESS = "http://www.youtube.com"
THUMBNAIL_HOST = "i.ytimg.com"
MAKER_HOST = "www.varnelo.example"
# Media pages of the present-day kind (Open Graph, JSON-LD, RSS lists) on a host of their own.
TODAY_HOST = "clips.today.example"

# Requests to this host never reach the simulated site: they drive the simulator itself.
CONTROL_HOST = "simulator.control"

UPDATE_PATH = "/update/VRNUpdate.xml"


def defaults():
    """The host table a scenario starts from."""
    return {
        "main": MAIN_HOST,
        "bare": BARE_HOST,
        "feed": FEED_HOST,
        "base": BASE_ADDRESS,
        "thumbnails": THUMBNAIL_HOST,
        "maker": MAKER_HOST,
        "today": TODAY_HOST,
    }
