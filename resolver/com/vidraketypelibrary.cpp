// The classes and the type library of Vidrake; the contracts they implement are described
// in interfaces/vidrakedescriptions.
#include "resolver/com/vidraketypelibrary.h"

// Built on first call and kept while the library is loaded, so the pointers the type library
// stores stay valid; the class lists its interface as default and its event interface as default
// source.
const CoClassDescription& HttpVideoDownloadClass() {
    static const CoClassDescription description{
        CLSID_CHttpVideoDownload,
        u"CHttpVideoDownload",
        u"",
        {{&HttpVideoDownloadDescription(), IMPLTYPEFLAG_FDEFAULT},
         {&HttpVideoDownloadEventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
    return description;
}

// Built the same way; unlike the video class, it carries a help string.
const CoClassDescription& YoutubePlayListClass() {
    static const CoClassDescription description{
        CLSID_CYoutubePlayList,
        u"CYoutubePlayList",
        u"YoutubePlayList Class",
        {{&YoutubePlayListDescription(), IMPLTYPEFLAG_FDEFAULT},
         {&YoutubePlayListEventsDescription(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}}};
    return description;
}

const TypeLibraryDescription& VidrakeTypeLibrary() {
    // Version 1.0; its classes and all four interfaces are referenced, not copied, from the
    // functions that build them.
    static const TypeLibraryDescription library{
        LIBID_Vidrake,
        u"Vidrake",
        1,
        0,
        0x409,
        u"Vidrake 1.0 Type Library",
        {&HttpVideoDownloadClass(), &YoutubePlayListClass()},
        {&HttpVideoDownloadDescription(), &YoutubePlayListDescription(),
         &HttpVideoDownloadEventsDescription(), &YoutubePlayListEventsDescription()}};
    return library;
}
