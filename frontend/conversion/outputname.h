// Output file names: the naming pattern, the cleaning rule for titles, the length and
// dot rules of a file-system name, and the numbering that never overwrites a file.
#pragma once

#include <optional>

#include <QString>

/// The naming settings as the output-name dialog holds them.
struct TNamePattern {
    QString prefix;
    bool withTitle = true;
    bool withDate = false;
    QString postfix;
    /// The separator string; none when no separator is selected.
    std::optional<QString> separator;
};

/// Builds a name: prefix, title (when wanted and not empty), date text (when wanted) and
/// postfix (when not empty), joined by the separator; the title alone when all that is
/// empty; "" when no separator is selected. The result is not cleaned.
QString ComposeOutputName(const TNamePattern& pattern, const QString& title, const QString& dateText);

/// The one rule by which titles become file-name text: narrowed to the system's ANSI
/// character set (what it cannot express becomes "?"), then "/", "\", "|", "*", ">" and
/// "<" become "_", "?" becomes ".", '"' becomes "'", ":" becomes "-" and "," becomes ".".
/// Nothing else changes; the length is not limited.
QString MakeSafeFileName(const QString& text);

/// The longest name a file system takes for one folder entry, in bytes of its encoding.
inline constexpr int MaxFileNameBytes = 255;

/// A name that stays visible and inside its folder: each dot it begins with becomes "_"
/// ("...And Justice" gives "___And Justice", ".." gives "__"); the rest stays as it is.
QString MendLeadingDots(const QString& name);

/// name cut at a character boundary so that it and reservedBytes more bytes fit in
/// MaxFileNameBytes.
QString FitFileName(const QString& name, int reservedBytes = 0);

/// folder + "/" + name + extension, or when a file of that name exists the first free
/// folder + "/" + name + "_" + n + extension for n = 1, 2, ... The name is cut where needed
/// so that each candidate with its suffix and extension fits in MaxFileNameBytes.
QString MakeUniqueOutputPath(const QString& name, const QString& folder, const QString& extension);
