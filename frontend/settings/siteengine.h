// The engine that talks to the sites, chosen by the setting SiteEngine: the built-in
// Vidrake or the yt-dlp engine. The one place that turns the choice into component classes.
#pragma once

#include <QString>

#include "platform/com/guid.h"

class TCHttpVideoDownload;
class TCYoutubePlayList;

enum class TSiteEngine { Builtin, Ytdlp };

/// "yt-dlp" is the yt-dlp engine; anything else the built-in one.
TSiteEngine SiteEngineFromText(const QString& text);
/// "builtin" or "yt-dlp", as stored.
QString SiteEngineText(TSiteEngine engine);

const CLSID& VideoClassOf(TSiteEngine engine);
const CLSID& PlayListClassOf(TSiteEngine engine);

/// Points the main window's two objects at the engine's classes (an object of another
/// class is released, the next use makes one of the new class). The yt-dlp engine's
/// playlist objects reach the network themselves, so they get the proxy as well.
void UseSiteEngine(TSiteEngine engine, const QString& proxy, TCHttpVideoDownload& video,
                   TCYoutubePlayList& playlist);

/// The yt-dlp the engine would run.
struct TSiteEngineProgram {
    bool registered = false; ///< the engine's component is registered
    bool usable = false;     ///< yt-dlp was found and starts
    QString path;            ///< where it was found; empty when not
    QString version;         ///< its version when usable, else why it cannot be used
};

/// Asks the yt-dlp engine which yt-dlp it finds (may start it once for its version).
TSiteEngineProgram FindSiteEngineProgram();
