// One update check: a worker thread that fetches the manifest, compares versions and asks
// the user on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QThread>

/// Runs once from start(); StartUpdateCheck makes it, tracks it and frees it when it ends.
/// All network, file and registry work happens on its own thread with its own registry
/// stores and component-runtime initialisation; the one question (or the notice of a
/// manual check) is handed to the GUI thread, and the worker waits for the answer.
class TCheckingUpdates final : public QThread {
    Q_OBJECT

public:
    TCheckingUpdates(std::int32_t productNumber, const QString& productKey, bool manual,
                     QObject* parent = nullptr);
    ~TCheckingUpdates() override;
    TCheckingUpdates(const TCheckingUpdates&) = delete;
    TCheckingUpdates& operator=(const TCheckingUpdates&) = delete;

    /// Called on the GUI thread when the program ends: a running download stops at once,
    /// nothing more is written to the registry, and no question or notice is shown.
    void RequestStop();

    const std::int32_t ProductNumber;

protected:
    void run() override;

private:
    /// What a check found out.
    enum class TFinding {
        Newer,      ///< the manifest lists a higher version of this program
        NotNewer,   ///< the manifest was read; this program is current
        Unreadable, ///< no manifest could be fetched or read, or it has no usable entry
        Stopped,    ///< the program ended during the fetch
    };

    void Execute();
    /// Fetches and reads the manifest and compares this program's entry with the program
    /// file's version.
    TFinding CheckForNewerVersion();
    /// Documents/Varnelo/VRNUpdate.xml after fetching it (whether or not that worked); ""
    /// when there is no Documents folder or the folder cannot be made.
    QString DownloadManifest();
    /// Records the check's day, stores the key records, and returns the manifest's version
    /// of this program; nothing (and Next := 1) when the manifest is missing or unreadable.
    /// Raises TManifestError when the manifest has no entry for this program.
    std::optional<QString> ReadManifestVersion(const QString& path);
    /// GUI thread: offers the product page when a newer version exists.
    void OfferUpdate();
    /// GUI thread: the notice of a manual check that found nothing newer.
    void ShowNoUpdateNotice();
    /// GUI thread: the notice of a manual check that could not read the update information.
    void ShowUnreadableNotice();
    /// Runs work on the GUI thread and waits for it; skipped once a stop was requested.
    void RunOnGuiThread(const std::function<void()>& work);

    const QString m_productKey;
    const bool m_manual;
    std::atomic<bool> m_stopRequested{false};
};
