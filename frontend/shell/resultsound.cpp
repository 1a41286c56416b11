// Synchronous result sounds through libcanberra.
#include "frontend/shell/resultsound.h"

#include <canberra.h>

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "frontend/shell/datafolders.h"

namespace {

/// A sound may never keep the run waiting longer than this, even if the sound server
/// never reports the end.
constexpr std::chrono::seconds LongestWait{30};

struct PlayWait {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    int error = CA_SUCCESS;
};

void PlayFinished(ca_context*, uint32_t, int error, void* userdata) {
    auto* wait = static_cast<PlayWait*>(userdata);
    std::lock_guard guard(wait->lock);
    wait->done = true;
    wait->error = error;
    wait->ended.notify_all();
}

// One sound context for the whole run, never destroyed: destroying a context unloads the
// sound back-end while its playback thread may still be finishing, which crashes the
// process. Created on first use; null when there is no sound system at all.
ca_context* SharedContext() {
    static ca_context* const context = [] {
        ca_context* created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return static_cast<ca_context*>(nullptr);
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Sonvale", nullptr);
        return created;
    }();
    return context;
}

struct ProplistDeleter {
    void operator()(ca_proplist* list) const { ca_proplist_destroy(list); }
};

} // namespace

QString ResultSoundFile(int kind) {
    const QString common = CommonDataFolder();
    if (common.isEmpty()) {
        return {};
    }
    if (kind == 0) {
        return common + QStringLiteral("varnelo/chimes.wav");
    }
    if (kind == 1) {
        return common + QStringLiteral("varnelo/information.wav");
    }
    return {};
}

namespace {

TResultSoundPlayer& InstalledPlayer() {
    static TResultSoundPlayer player;
    return player;
}

} // namespace

TResultSoundPlayer SetResultSoundPlayer(TResultSoundPlayer player) {
    return std::exchange(InstalledPlayer(), std::move(player));
}

bool PlayResultSound(int kind) {
    if (const TResultSoundPlayer& player = InstalledPlayer())
        return player(kind);
    const QString file = ResultSoundFile(kind);
    return !file.isEmpty() && PlaySoundFileSync(file);
}

SoundRequest SoundRequestFor(const QString& file) {
    if (QFileInfo(file).isFile()) {
        return {file, QString()};
    }
    return {QString(), QStringLiteral("bell")};
}

bool PlaySoundFileSync(const QString& file) {
    static std::mutex playing; // one sound at a time, as the synchronous call promises
    static std::uint32_t lastId = 0;
    std::lock_guard serial(playing);
    ca_context* context = SharedContext();
    if (!context) {
        return false;
    }
    const std::uint32_t id = ++lastId;

    ca_proplist* rawList = nullptr;
    if (ca_proplist_create(&rawList) != CA_SUCCESS) {
        return false;
    }
    std::unique_ptr<ca_proplist, ProplistDeleter> properties(rawList);
    const SoundRequest request = SoundRequestFor(file);
    if (!request.fileName.isEmpty()) {
        ca_proplist_sets(properties.get(), CA_PROP_MEDIA_FILENAME,
                         QFile::encodeName(request.fileName).constData());
    } else {
        ca_proplist_sets(properties.get(), CA_PROP_EVENT_ID, request.eventId.toUtf8().constData());
    }
    ca_proplist_sets(properties.get(), CA_PROP_EVENT_DESCRIPTION, "Conversion result");
    ca_proplist_sets(properties.get(), CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    // The back-end may call back after a cancel, so a wait that times out is left to it.
    auto* wait = new PlayWait;
    if (ca_context_play_full(context, id, properties.get(), PlayFinished, wait) != CA_SUCCESS) {
        delete wait;
        return false;
    }
    std::unique_lock guard(wait->lock);
    if (!wait->ended.wait_for(guard, LongestWait, [&] { return wait->done; })) {
        guard.unlock();
        ca_context_cancel(context, id);
        return false;
    }
    const bool played = wait->error == CA_SUCCESS;
    guard.unlock();
    delete wait;
    return played;
}
