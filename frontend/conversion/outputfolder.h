// Checks of the output folder before a conversion run: given, not on a CD-ROM, creatable.
#pragma once

#include <functional>

#include <QString>

/// The file-system type of the file system that holds path (its nearest existing folder):
/// "ext4", "iso9660", "udf", ...; "" when it cannot be told.
QString FileSystemTypeOf(const QString& path);

/// Whether the folder lies on a CD-ROM or DVD drive: its file system is iso9660 or udf.
bool IsOnCdRomDrive(const QString& folder);

/// Replaces how file-system types are found (tests, which cannot mount a disc); an empty
/// function restores the real lookup. Returns the one installed before.
using TFileSystemTypeLookup = std::function<QString(const QString& path)>;
TFileSystemTypeLookup SetFileSystemTypeLookup(TFileSystemTypeLookup lookup);

/// The shared text key of the first problem of an output folder, first hit wins: "IDS_23"
/// no folder given, "IDS_21" on a CD-ROM drive, "IDS_27" cannot be created. "" when the
/// folder is usable; a folder that did not exist has been created with its parents.
QString OutputFolderProblem(const QString& folder);
