// The engine choice and the yt-dlp engine's report of its program.
#include "frontend/settings/siteengine.h"

#include "interfaces/siteengineinterface.h"
#include "packages/wrappers/vidrakewrappers.h"

namespace {

// Both SiteEngineFromText and SiteEngineText use this one text, so an engine turned into text and
// back gives the same engine.
const QString YtdlpText = QStringLiteral("yt-dlp");

} // namespace

// The match is exact and case-sensitive, so "YT-DLP", "builtin", an empty text or any unknown text
// all give Builtin.
TSiteEngine SiteEngineFromText(const QString& text) {
    return text == YtdlpText ? TSiteEngine::Ytdlp : TSiteEngine::Builtin;
}

QString SiteEngineText(TSiteEngine engine) {
    return engine == TSiteEngine::Ytdlp ? YtdlpText : QStringLiteral("builtin");
}

const CLSID& VideoClassOf(TSiteEngine engine) {
    return engine == TSiteEngine::Ytdlp ? CLSID_CYtdlpVideoDownload : CLSID_CHttpVideoDownload;
}

const CLSID& PlayListClassOf(TSiteEngine engine) {
    return engine == TSiteEngine::Ytdlp ? CLSID_CYtdlpPlayList : CLSID_CYoutubePlayList;
}

void UseSiteEngine(TSiteEngine engine, const QString& proxy, TCHttpVideoDownload& video,
                   TCYoutubePlayList& playlist) {
    video.SetClassId(VideoClassOf(engine));
    playlist.SetClassId(PlayListClassOf(engine));
    // Only the playlist object is given the proxy, and only under the yt-dlp engine; the video
    // object is just switched to its class.
    if (engine == TSiteEngine::Ytdlp) {
        const Bstr name(proxy.toStdU16String());
        playlist.SetProxy(name.Get());
    }
}

TSiteEngineProgram FindSiteEngineProgram() {
    TSiteEngineProgram program;
    ComPtr<ISiteEngineInfo> info;
    // If the component cannot be created, the result stays at its defaults: not registered, not
    // usable, empty path and version.
    if (FAILED(CoCreateInstance(CLSID_CYtdlpPlayList, nullptr, CLSCTX_SERVER, IID_ISiteEngineInfo,
                                info.PutVoid())))
        return program;
    program.registered = true;
    Bstr path;
    Bstr version;
    // Only exactly S_OK counts as usable; path and version are still taken from whatever the call
    // returned, so a failure can carry its reason in version.
    program.usable = info->GetEngineProgram(path.Put(), version.Put()) == S_OK;
    program.path = QString::fromStdU16String(path.Str());
    program.version = QString::fromStdU16String(version.Str());
    return program;
}
