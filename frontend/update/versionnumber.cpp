// Splitting and comparing version numbers.
#include "frontend/update/versionnumber.h"

#include <limits>

namespace {

std::int32_t VersionPart(QStringView part, const QString& text) {
    const bool negative = part.startsWith(QLatin1Char('-'));
    const QStringView digits = negative ? part.mid(1) : part;
    if (digits.isEmpty()) {
        throw TVersionError("\"" + text.toStdString() + "\" is not a version of four numbers");
    }
    std::int64_t value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            throw TVersionError("\"" + text.toStdString() + "\" is not a version of four numbers");
        }
        value = value * 10 + (c.unicode() - u'0');
        // Digits accumulate in 64 bits and are allowed one past the int32 maximum, so
        // "-2147483648" is accepted, while "2147483648" fails once the sign has been applied.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            throw TVersionError("\"" + text.toStdString() + "\" has a part too large for a version");
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        throw TVersionError("\"" + text.toStdString() + "\" has a part too large for a version");
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::array<std::int32_t, 4> SplitVersion(const QString& text) {
    std::array<std::int32_t, 4> parts{};
    QStringView rest(text);
    // Parts are taken from the right. For "1.2", d is "2" and c is "1" with nothing left over, so
    // b is an empty view and throws. For "1.2.3.4.5", a is "1.2", which throws on its dot.
    for (int i = 3; i > 0; --i) {
        const qsizetype dot = rest.lastIndexOf(QLatin1Char('.'));
        parts[static_cast<std::size_t>(i)] = VersionPart(rest.mid(dot + 1), text);
        rest = dot < 0 ? QStringView() : rest.left(dot);
    }
    parts[0] = VersionPart(rest, text);
    return parts;
}

bool IsNewerVersion(const QString& newVersion, const QString& currentVersion) {
    return SplitVersion(newVersion) > SplitVersion(currentVersion);
}
