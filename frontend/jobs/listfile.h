// List files: the addresses of a job list, one a line, written in the ANSI code page and
// read back in whatever encoding their byte-order mark names.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

class QTreeWidget;
class QWidget;

/// The Url of every job in list order.
QStringList JobListAddresses(QTreeWidget* view);

/// Writes the lines in the ANSI code page, each followed by CR LF. False when the file
/// cannot be written.
bool WriteJobListFile(const QString& fileName, const QStringList& lines);

/// The lines of a list file that are not empty and contain "youtube" (case-sensitive);
/// nothing when the file cannot be read or keeps no line. UTF-8 and UTF-16 files are
/// recognised by their byte-order mark, others are read in the ANSI code page; lines end
/// at CR LF, CR or LF.
std::optional<QStringList> ReadJobListFile(const QString& fileName);

/// Asks for a file and writes the job list's addresses into it; false when the user
/// cancelled or writing failed (which is not reported).
bool SaveJobList(QTreeWidget* view, QWidget* owner);

/// A list file the user chose and what it keeps.
struct TChosenJobList {
    QString fileName;
    std::optional<QStringList> lines;
};
/// Asks for a list file to load; nothing when the user cancels.
std::optional<TChosenJobList> ChooseJobListFile(QWidget* owner);

/// Whether a command-line argument or dropped file is a list file: its extension is
/// exactly ".list".
bool IsJobListFileName(const QString& fileName);
