// Why a file cannot be written into a folder, in words a user can act on: the folder is
// missing, read-only, not ours or full.
#pragma once

#include <QString>
#include <QtGlobal>

/// What can be known of a folder that a file is to be written into.
struct TFolderState {
    bool exists = false;   ///< the folder is there and is a folder
    bool readOnly = false; ///< its file system is mounted read-only
    bool writable = false; ///< this process may create files in it
    qint64 freeBytes = -1; ///< space this process may still fill there; -1 when unknown
};

/// The folder's state as the system reports it now.
TFolderState ReadFolderState(const QString& folder);

/// The system error (an errno value) that explains why neededBytes more cannot be written
/// into a folder in that state, first hit wins: ENOENT missing, EROFS read-only, EACCES
/// not writable, ENOSPC less free space than neededBytes. 0 when the state explains no
/// failure.
int FolderWriteError(const TFolderState& state, qint64 neededBytes);

/// The reason line for a write into folder that failed with a system error:
/// "cannot write to FOLDER: read-only file system", "no space left on FOLDER", ...; an
/// error without a text of its own gives "cannot write to FOLDER: " and the system's text.
QString WriteProblemText(const QString& folder, int error);

/// The reason for a write into folder that failed without telling why: the folder's
/// present state when it explains the failure (neededBytes is the room the write needed),
/// else fallback.
QString DiagnosedWriteProblem(const QString& folder, qint64 neededBytes, const QString& fallback);
