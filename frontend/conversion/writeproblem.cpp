// Why a file cannot be written into a folder.
#include "frontend/conversion/writeproblem.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "frontend/i18n/commondata.h"

namespace {

QString Text(const char* key) {
    return SharedTranslator().LookupText(QString::fromLatin1(key));
}

} // namespace

TFolderState ReadFolderState(const QString& folder) {
    TFolderState state;
    state.exists = QFileInfo(folder).isDir();
    if (!state.exists) {
        return state;
    }
    const QByteArray path = QFile::encodeName(folder);
    struct statvfs info {};
    // When statvfs fails, readOnly stays false and freeBytes stays -1, so the folder is judged
    // only by its existence and access rights.
    if (::statvfs(path.constData(), &info) == 0) {
        state.readOnly = (info.f_flag & ST_RDONLY) != 0;
        // A file system that reports no size at all (some FUSE and network ones) says
        // nothing about its free space either.
        if (info.f_blocks > 0) {
            // f_bavail counts the blocks free to unprivileged processes, in units of f_frsize:
            // 1,000 blocks of 4,096 bytes give 4,096,000 bytes.
            state.freeBytes = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
        }
    }
    // Creating a file needs both write and search permission on the folder.
    state.writable = ::access(path.constData(), W_OK | X_OK) == 0;
    return state;
}

int FolderWriteError(const TFolderState& state, qint64 neededBytes) {
    if (!state.exists) {
        return ENOENT;
    }
    if (state.readOnly) {
        return EROFS;
    }
    if (!state.writable) {
        return EACCES;
    }
    // An unknown free space (-1) never yields ENOSPC. With 4,096,000 bytes free and 5,000,000
    // needed, the answer is ENOSPC.
    if (state.freeBytes >= 0 && state.freeBytes < neededBytes) {
        return ENOSPC;
    }
    return 0;
}

QString WriteProblemText(const QString& folder, int error) {
    const QString place = QDir::toNativeSeparators(folder);
    // EPERM shares the EACCES text, ENOTDIR the ENOENT one, and EDQUOT (quota used up) the ENOSPC
    // one.
    switch (error) {
    case EROFS:
        return Text("IDS_301").arg(place);
    case EACCES:
    case EPERM:
        return Text("IDS_302").arg(place);
    case ENOENT:
    case ENOTDIR:
        return Text("IDS_303").arg(place);
    case ENOSPC:
    case EDQUOT:
        return Text("IDS_304").arg(place);
    default:
        return Text("IDS_305").arg(place) + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(error));
    }
}

QString DiagnosedWriteProblem(const QString& folder, qint64 neededBytes, const QString& fallback) {
    const int error = FolderWriteError(ReadFolderState(folder), neededBytes);
    // The folder is read only when this is called, after the failure, so it is the present state
    // that explains it.
    return error == 0 ? fallback : WriteProblemText(folder, error);
}
