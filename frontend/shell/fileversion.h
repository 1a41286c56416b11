// The version text of a program file, from the version resource the build embeds.
#pragma once

#include <QString>

/// The "FileVersion" entry of the file's version resource (United States English, code
/// page 1252); "0.0.0.0" when the file does not exist, has no version resource or no
/// such entry.
QString GetFileVersionText(const QString& path);
