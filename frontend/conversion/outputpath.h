// The output path of one job: the playlist subfolder, the name by the pattern and a free
// file name.
#pragma once

#include <optional>

#include <QString>

class TfrmNameFormat;

/// The path the conversion run writes a job's result to. outputFolder is the text of the
/// main window's output-folder field; a job that comes from a playlist goes into a
/// subfolder named after the cleaned playlist title, created with its missing parents.
/// The name is the cleaned result of the dialog's BuildOutputName(title, false), and an
/// existing file is never overwritten (MakeUniqueOutputPath).
///
/// Names stay visible, inside their folder and within the file system's limits: the dots a
/// name begins with become "_", a long name is cut. An empty name (no separator selected)
/// falls back to the cleaned title, and to "Untitled" when that is empty too. An empty
/// playlist title puts the file straight into the output folder.
///
/// When the playlist folder cannot be created, an information box names it and "" is
/// returned: the run stops there.
QString MakeJobOutputPath(const TfrmNameFormat& nameFormat, const QString& outputFolder, const QString& title,
                          const std::optional<QString>& playlistTitle, const QString& extension);

/// The folder entry name for a cleaned playlist title or file name: leading dots mended,
/// cut to the file system's limit with reservedBytes kept free.
QString FileSystemName(const QString& cleanedName, int reservedBytes = 0);
