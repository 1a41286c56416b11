// Shortening a path to a width by leaving out the middle of its folder part.
#pragma once

#include <QFontMetrics>
#include <QString>

/// path as it is when it fits into width pixels in metrics' font; otherwise the start of
/// the folder part, "...", and the last "/" with the file name ("/home/u/.../song.mp3");
/// when not even "..." and the file name fit, the file name cut at its end.
QString PathEllipsis(const QString& path, const QFontMetrics& metrics, int width);
