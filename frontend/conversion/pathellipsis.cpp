// Path ellipsis: the file name is what a person looks for, so it is the part kept whole.
#include "frontend/conversion/pathellipsis.h"

QString PathEllipsis(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) {
        return path;
    }
    const QString ellipsis = QStringLiteral("...");
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString tail = slash >= 0 ? path.mid(slash) : path;
    for (qsizetype head = slash - 1; head >= 0; --head) {
        const QString candidate = path.left(head) + ellipsis + tail;
        if (metrics.horizontalAdvance(candidate) <= width) {
            return candidate;
        }
    }
    return metrics.elidedText(slash >= 0 ? path.mid(slash + 1) : path, Qt::ElideRight, width);
}
