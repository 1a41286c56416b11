// Synchronous result sounds through libcanberra.
#include "frontend/shell/resultsound.h"

#include <canberra.h>

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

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

struct ContextDeleter {
    void operator()(ca_context* context) const { ca_context_destroy(context); }
};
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

void PlayResultSound(int kind) {
    const QString file = ResultSoundFile(kind);
    if (!file.isEmpty()) {
        PlaySoundFileSync(file);
    }
}

bool PlaySoundFileSync(const QString& file) {
    PlayWait wait; // outlives the context, whose destruction may still call back
    ca_context* raw = nullptr;
    if (ca_context_create(&raw) != CA_SUCCESS) {
        return false;
    }
    std::unique_ptr<ca_context, ContextDeleter> context(raw);
    ca_context_change_props(context.get(), CA_PROP_APPLICATION_NAME, "Sonvale", nullptr);

    ca_proplist* rawList = nullptr;
    if (ca_proplist_create(&rawList) != CA_SUCCESS) {
        return false;
    }
    std::unique_ptr<ca_proplist, ProplistDeleter> properties(rawList);
    if (QFileInfo(file).isFile()) {
        ca_proplist_sets(properties.get(), CA_PROP_MEDIA_FILENAME, QFile::encodeName(file).constData());
    } else {
        ca_proplist_sets(properties.get(), CA_PROP_EVENT_ID, "bell");
    }
    ca_proplist_sets(properties.get(), CA_PROP_EVENT_DESCRIPTION, "Conversion result");
    ca_proplist_sets(properties.get(), CA_PROP_CANBERRA_CACHE_CONTROL, "never");

    if (ca_context_play_full(context.get(), 1, properties.get(), PlayFinished, &wait) != CA_SUCCESS) {
        return false;
    }
    std::unique_lock guard(wait.lock);
    if (!wait.ended.wait_for(guard, LongestWait, [&] { return wait.done; })) {
        guard.unlock();
        ca_context_cancel(context.get(), 1);
        return false;
    }
    return wait.error == CA_SUCCESS;
}
