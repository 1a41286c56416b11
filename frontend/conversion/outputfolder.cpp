// Output folder checks; the CD-ROM test looks at the file system, which is what a drive
// type tells on this platform.
#include "frontend/conversion/outputfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

TFileSystemTypeLookup& Lookup() {
    static TFileSystemTypeLookup lookup;
    return lookup;
}

QString RealFileSystemType(const QString& path) {
    // A folder that does not exist yet will be made on the file system of its nearest
    // existing parent.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!info.exists() && !info.isRoot()) {
        info = QFileInfo(info.absolutePath());
    }
    const QStorageInfo storage(info.absoluteFilePath());
    return storage.isValid() ? QString::fromLatin1(storage.fileSystemType()) : QString();
}

} // namespace

QString FileSystemTypeOf(const QString& path) {
    return Lookup() ? Lookup()(path) : RealFileSystemType(path);
}

bool IsOnCdRomDrive(const QString& folder) {
    const QString type = FileSystemTypeOf(folder).toLower();
    return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

TFileSystemTypeLookup SetFileSystemTypeLookup(TFileSystemTypeLookup lookup) {
    TFileSystemTypeLookup previous = std::move(Lookup());
    Lookup() = std::move(lookup);
    return previous;
}

QString OutputFolderProblem(const QString& folder) {
    if (folder.isEmpty()) {
        return QStringLiteral("IDS_23");
    }
    if (IsOnCdRomDrive(folder)) {
        return QStringLiteral("IDS_21");
    }
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("IDS_27");
    }
    return {};
}
