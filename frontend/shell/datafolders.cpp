// Folders of the program and temporary download names.
#include "frontend/shell/datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>
#include <QTextStream>

#include <unistd.h>

#include <utility>

#include "frontend/shell/timetext.h"

namespace {

// driveLock guards driveOverride, which OverrideProgramDrive writes and ProgramDrive reads,
// possibly on different threads.
QMutex driveLock;
QString driveOverride;

// The slash is added only when it is missing, so "/tmp" and "/tmp/" both become "/tmp/".
QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

/// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: nothing when the entry is absent.
std::optional<QString> XdgDocumentsEntry(const QString& home) {
    // A relative XDG_CONFIG_HOME is ignored like an unset one, and the file is looked for under
    // home + "/.config".
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome)) {
        configHome = home + QStringLiteral("/.config");
    }
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    std::optional<QString> entry;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.startsWith(QLatin1String("XDG_DOCUMENTS_DIR="))) {
            continue;
        }
        // sizeof counts the literal's terminating zero, hence the minus one; the value starts
        // right after the "=".
        QString value = line.mid(static_cast<qsizetype>(sizeof("XDG_DOCUMENTS_DIR=") - 1)).trimmed();
        // Quotes are stripped only when both ends carry one: "\"$HOME/Docs\"" becomes $HOME/Docs,
        // and a lone quote stays.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
            value = value.mid(1, value.size() - 2);
        }
        // Only a leading $HOME is expanded: with home /home/a, "$HOME/Docs" becomes /home/a/Docs.
        // Any other variable leaves the value relative, and the line is then skipped.
        if (value.startsWith(QLatin1String("$HOME"))) {
            value = home + value.mid(5);
        }
        if (QDir::isAbsolutePath(value)) {
            entry = value; // the last valid line wins, as in the file's own tools
        }
    }
    return entry;
}

/// $XDG_CACHE_HOME, else ~/.cache; "" without either.
QString CacheFolder() {
    // A relative XDG_CACHE_HOME counts as unset, as in XdgDocumentsEntry.
    const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QStringLiteral("/.cache"));
}

} // namespace

QString DocumentsFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        return {};
    }
    const std::optional<QString> entry = XdgDocumentsEntry(home);
    if (!entry) {
        return QDir::cleanPath(home + QStringLiteral("/Documents"));
    }
    const QString folder = QDir::cleanPath(*entry);
    // An entry pointing at the home folder itself disables the directory.
    return folder == QDir::cleanPath(home) ? QString() : folder;
}

QString GetUserDataFolder(const QString& name) {
    const QString documents = DocumentsFolder();
    if (!documents.isEmpty()) {
        const QString path = documents + QStringLiteral("/Varnelo/") + name;
        // mkpath also succeeds when the folder already exists; isDir makes sure the path really is
        // a folder and not a file.
        if (QDir().mkpath(path) && QFileInfo(path).isDir()) {
            return WithSlash(path);
        }
    }
    return GetFallbackDataFolder();
}

QString FallbackDataFolderOn(const QString& drive) {
    // An empty drive stands for the file-system root "/".
    const QString root = WithSlash(drive.isEmpty() ? QStringLiteral("/") : drive);
    // A drive's root is rarely writable for a user: downloads there would fail every run.
    QStringList candidates{root + QStringLiteral("Varnelo")};
    const QString cache = CacheFolder();
    if (!cache.isEmpty()) {
        candidates << cache + QStringLiteral("/varnelo");
    }
    // The user id in the name keeps users apart inside the shared temporary folder.
    candidates << QDir::tempPath() + QStringLiteral("/varnelo-") + QString::number(getuid());
    // The candidates are tried in order (drive, cache, temporary); the first one that can be made,
    // is a folder and is writable wins.
    for (const QString& path : std::as_const(candidates)) {
        const QFileInfo folder(path);
        if (QDir().mkpath(path) && folder.isDir() && folder.isWritable()) {
            return WithSlash(path);
        }
    }
    // This is the last resort when no candidate passes: the temporary folder itself, returned
    // without any check.
    return WithSlash(QDir::tempPath());
}

QString GetFallbackDataFolder() {
    return FallbackDataFolderOn(ProgramDrive());
}

QString ProgramDrive() {
    {
        // The lock is held only while the override is read; the storage query below runs without
        // it.
        QMutexLocker lock(&driveLock);
        if (!driveOverride.isEmpty()) {
            return driveOverride;
        }
    }
    const QStorageInfo storage(QCoreApplication::applicationFilePath());
    // If the file system cannot be determined, the root "/" stands in as the drive.
    return storage.isValid() ? storage.rootPath() : QStringLiteral("/");
}

void OverrideProgramDrive(const QString& drive) {
    QMutexLocker lock(&driveLock);
    driveOverride = drive;
}

QString MakeTempDownloadName() {
    // Each call goes through GetUserDataFolder, so the Temp folder is created, or the fallback
    // chosen, before the name is returned.
    return GetUserDataFolder(QStringLiteral("Temp")) + QStringLiteral("video_download_temp_") +
           TimeStampText() + QStringLiteral(".mp4");
}

QString CommonDataFolder() {
    // cleanPath folds the "bin/.." away: a program in /usr/bin gives /usr/share.
    const QString share =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share"));
    return QFileInfo(share).isDir() ? WithSlash(share) : QString();
}
