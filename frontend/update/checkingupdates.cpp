// The steps of an update check.
#include "frontend/update/checkingupdates.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMutex>

#include "frontend/i18n/commondata.h"
#include "frontend/settings/keylist.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "frontend/shell/datafolders.h"
#include "frontend/shell/fileversion.h"
#include "frontend/shell/shellopen.h"
#include "frontend/update/downloader.h"
#include "frontend/update/productpages.h"
#include "frontend/update/updatemanifest.h"
#include "frontend/update/versionnumber.h"
#include "platform/com/runtime.h"

namespace {

/// Today's local date as whole days since 30 December 1899.
qint32 Today() {
    return static_cast<qint32>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

/// Checks running at once share the one manifest file; each fetches and reads it alone.
QMutex& ManifestFileLock() {
    static QMutex lock;
    return lock;
}

/// Deletes the manifest file however reading it ends.
class FileRemover {
public:
    explicit FileRemover(QString path) : m_path(std::move(path)) {}
    ~FileRemover() { QFile::remove(m_path); }
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;

private:
    QString m_path;
};

} // namespace

TCheckingUpdates::TCheckingUpdates(std::int32_t productNumber, const QString& productKey, bool manual,
                                   QObject* parent)
    : QThread(parent), ProductNumber(productNumber), m_productKey(productKey), m_manual(manual) {
    // The name the thread carries for debuggers.
    setObjectName(QStringLiteral("Checking updates"));
    PrepareManifestReader();
}

TCheckingUpdates::~TCheckingUpdates() {
    wait();
}

void TCheckingUpdates::RequestStop() {
    m_stopRequested = true;
}

void TCheckingUpdates::run() {
    Execute();
}

void TCheckingUpdates::Execute() {
    CoInitialize(nullptr);
    try {
        qint32 last = 0;
        qint32 next = 0;
        {
            TRegedit store(m_productKey, HKEY_CURRENT_USER);
            last = store.Read(settings::LastUpdateCheck);
            next = store.Read(settings::UpdateCheckInterval);
        }
        const qint64 days = std::llabs(qint64{Today()} - last);
        // The interval spaces the automatic checks only: a check the user asked for always
        // fetches, so that its answer is never a guess from an earlier one.
        if (days >= next || m_manual) {
            switch (CheckForNewerVersion()) {
            case TFinding::Newer:
                RunOnGuiThread([this] { OfferUpdate(); });
                break;
            case TFinding::NotNewer:
                if (m_manual) {
                    RunOnGuiThread([this] { ShowNoUpdateNotice(); });
                }
                break;
            case TFinding::Unreadable:
                // An automatic check says nothing, as the network errors of every start
                // would otherwise interrupt the user.
                if (m_manual) {
                    RunOnGuiThread([this] { ShowUnreadableNotice(); });
                }
                break;
            case TFinding::Stopped:
                break;
            }
        }
    } catch (...) {
        // A registry failure on this thread: the check ends without a word; there is no
        // window of this thread to report to.
    }
    RegistryCloseConnection();
    CoUninitialize();
}

TCheckingUpdates::TFinding TCheckingUpdates::CheckForNewerVersion() {
    const QString current = GetFileVersionText(QCoreApplication::applicationFilePath());
    std::optional<QString> manifestVersion;
    {
        QMutexLocker lock(&ManifestFileLock());
        const QString path = DownloadManifest();
        // A fetch cut short by the program's end says nothing about the server.
        if (m_stopRequested) {
            return TFinding::Stopped;
        }
        try {
            manifestVersion = ReadManifestVersion(path);
        } catch (const TManifestError&) {
            return TFinding::Unreadable; // no entry for this program
        }
    }
    if (!manifestVersion) {
        return TFinding::Unreadable;
    }
    try {
        return IsNewerVersion(*manifestVersion, current) ? TFinding::Newer : TFinding::NotNewer;
    } catch (...) {
        return TFinding::Unreadable; // an entry that is no version
    }
}

QString TCheckingUpdates::DownloadManifest() {
    const QString documents = DocumentsFolder();
    if (documents.isEmpty()) {
        return {};
    }
    const QString folder = documents + QStringLiteral("/Varnelo/");
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString file = folder + QStringLiteral("VRNUpdate.xml");
    QFile::remove(file);
    try {
        TDownloader downloader(&m_stopRequested);
        downloader.Download(UpdateManifestAddress(), file);
    } catch (...) {
        // Download errors never reach the user; the missing or empty file tells the rest.
    }
    return file;
}

std::optional<QString> TCheckingUpdates::ReadManifestVersion(const QString& path) {
    TRegedit store(m_productKey, HKEY_CURRENT_USER);
    store.Write(settings::LastUpdateCheck, Today());
    if (path.isEmpty() || !QFile::exists(path)) {
        store.Write(settings::UpdateCheckInterval, 1);
        return std::nullopt;
    }
    std::unique_ptr<IXMLVRNUpdateType> root;
    try {
        root = LoadUpdateManifest(path);
    } catch (const TManifestError&) {
        store.Write(settings::UpdateCheckInterval, 1);
        QFile::remove(path);
        return std::nullopt;
    }
    if (!root) {
        // Kept until the next check deletes it before fetching.
        store.Write(settings::UpdateCheckInterval, 1);
        return std::nullopt;
    }
    const FileRemover remover(path);
    QStringList keys;
    QStringList links;
    const IXMLKeyRecordTypeList& records = root->KeyRecord();
    for (int i = 0; i < records.Count(); ++i) {
        keys.append(records.Item(i).Key());
        links.append(records.Item(i).Link());
    }
    StoreKeyList(keys, QStringLiteral("Keys"));
    StoreKeyList(links, QStringLiteral("Links"));
    return root->Versions().Version(ProductNumber);
}

void TCheckingUpdates::OfferUpdate() {
    TLangTranslator& translator = SharedTranslator();
    if (translator.MessageDlg(translator.LookupText(QStringLiteral("IDS_101")), TMsgDlgType::Confirmation,
                              mbYes | mbNo) == mrYes) {
        OpenInShell(ProductPageAddress(ProductNumber));
    }
}

void TCheckingUpdates::ShowNoUpdateNotice() {
    TLangTranslator& translator = SharedTranslator();
    translator.MessageDlg(translator.LookupText(QStringLiteral("IDS_99")), TMsgDlgType::Information, mbOK);
}

void TCheckingUpdates::ShowUnreadableNotice() {
    TLangTranslator& translator = SharedTranslator();
    translator.MessageDlg(translator.LookupText(QStringLiteral("IDS_180")), TMsgDlgType::Information, mbOK);
}

void TCheckingUpdates::RunOnGuiThread(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    // The stop flag is set on the GUI thread, so reading it there cannot race with it.
    QMetaObject::invokeMethod(
        app,
        [this, &work] {
            if (m_stopRequested) {
                return;
            }
            try {
                work();
            } catch (...) {
                // Nothing may escape into the GUI thread's event loop; the check ends anyway.
            }
        },
        Qt::BlockingQueuedConnection);
}
