// The engine's classes and type library.
#include "components/ytdlp/ytdlptypelibrary.h"

#include "interfaces/siteengineinterface.h"

const CoClassDescription& YtdlpVideoDownloadClass() {
    static const CoClassDescription description{
        CLSID_CYtdlpVideoDownload,
        u"CYtdlpVideoDownload",
        u"Video object over yt-dlp",
        {{&HttpVideoDownloadDescription(), IMPLTYPEFLAG_FDEFAULT},
         {&HttpVideoDownloadEventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
    return description;
}

const CoClassDescription& YtdlpPlayListClass() {
    static const CoClassDescription description{
        CLSID_CYtdlpPlayList,
        u"CYtdlpPlayList",
        u"Playlist object over yt-dlp",
        {{&YoutubePlayListDescription(), IMPLTYPEFLAG_FDEFAULT},
         {&YoutubePlayListEventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
    return description;
}

const TypeLibraryDescription& YtdlpTypeLibrary() {
    // The interfaces belong to the contracts and are registered by Vidrake; registering
    // them here as well would let removing one library take them from the other.
    static const TypeLibraryDescription library{LIBID_VidrakeYtdlp,
                                                u"VidrakeYtdlp",
                                                1,
                                                0,
                                                0x409,
                                                u"VidrakeYtdlp 1.0 Type Library",
                                                {&YtdlpVideoDownloadClass(), &YtdlpPlayListClass()},
                                                {}};
    return library;
}
