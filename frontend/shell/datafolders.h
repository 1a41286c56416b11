// The folders and files of the program: Documents, the data folders, temporary download
// names and the maker's shared data folder.
//
// On this platform:
// - the Documents folder is the XDG user directory XDG_DOCUMENTS_DIR (from
//   $XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config/user-dirs.dirs), else ~/Documents;
//   there is none without a home folder or when the entry is disabled (set to $HOME);
// - the "drive of the program file" is the mount point of the file system that holds
//   the program file;
// - the maker's shared data folder (the common program files folder) is
//   <prefix>/share/varnelo for a program in <prefix>/bin; the build tree mirrors that
//   with build/bin and build/share/varnelo.
// Folder paths are returned with a trailing "/".
#pragma once

#include <QString>

/// The user's Documents folder without trailing "/"; "" when the user has none.
QString DocumentsFolder();

/// Documents + "/Varnelo/" + name + "/", created with all missing parents; the fallback
/// data folder when there is no Documents folder or it cannot be created.
QString GetUserDataFolder(const QString& name);

/// The program drive + "/Varnelo/", created with missing parents; when that cannot be
/// created or written to, "varnelo/" in the user's cache folder ($XDG_CACHE_HOME, else
/// ~/.cache), else "varnelo-UID/" in the temporary folder. Never a folder the user cannot
/// write to when a writable one can be made.
QString GetFallbackDataFolder();
/// The same rule on a given drive (mount point).
QString FallbackDataFolderOn(const QString& drive);

/// The mount point of the file system holding the program file.
QString ProgramDrive();
/// Replaces the program drive (tests, which must not create folders in a real file-system
/// root); an empty path restores the real one.
void OverrideProgramDrive(const QString& drive);

/// GetUserDataFolder("Temp") + "video_download_temp_" + TimeStampText() + ".mp4". Two
/// calls within the same millisecond give the same name.
QString MakeTempDownloadName();

/// The common data folder: <prefix>/share/ for a program in <prefix>/bin, with "/";
/// "" when it does not exist. The maker's files lie in its "varnelo/" sub-folder.
QString CommonDataFolder();
