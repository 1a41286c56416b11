// The object map of the library's two classes; both may be created aggregated.
#include "resolver/com/objectmap.h"

#include "platform/com/componentfactory.h"
#include "resolver/com/httpvideodownloadobject.h"
#include "resolver/com/youtubeplaylistobject.h"

// Class information for each class: the builders of its interface and class descriptions and its
// event interface's identifier.
const ComponentClassInfo HttpVideoDownloadInfo{&HttpVideoDownloadDescription, &HttpVideoDownloadClass,
                                               DIID__IHttpVideoDownloadEvents};
const ComponentClassInfo YoutubePlayListInfo{&YoutubePlayListDescription, &YoutubePlayListClass,
                                             DIID__IYoutubePlayListEvents};

namespace {

// Aggregation::Supported lets an outer object create these; the factories live for as long as the
// library is loaded.
CComponentFactory<CHttpVideoDownloadObject, Aggregation::Supported> g_videoFactory;
CComponentFactory<CYoutubePlayListObject, Aggregation::Supported> g_playListFactory;

} // namespace

// An unknown clsid gives null, which DllGetClassObject turns into CLASS_E_CLASSNOTAVAILABLE.
IClassFactory* FindClassFactory(REFCLSID clsid) {
    if (clsid == CLSID_CHttpVideoDownload)
        return &g_videoFactory;
    if (clsid == CLSID_CYoutubePlayList)
        return &g_playListFactory;
    return nullptr;
}
