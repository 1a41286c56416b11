// Output file names.
#include "frontend/conversion/outputname.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

#include "platform/text/text.h"

// Each part after the first is preceded by the separator, and a non-empty prefix counts as the
// first part. With prefix "", title "Song", date text "D", postfix "X" and separator " - ", the
// result is "Song - D - X".
QString ComposeOutputName(const TNamePattern& pattern, const QString& title, const QString& dateText) {
    if (!pattern.separator) {
        return QString();
    }
    const QString& separator = *pattern.separator;
    QString name = pattern.prefix;
    auto append = [&](const QString& part) {
        if (!name.isEmpty()) {
            name += separator;
        }
        name += part;
    };
    if (pattern.withTitle && !title.isEmpty()) {
        append(title);
    }
    if (pattern.withDate) {
        append(dateText);
    }
    if (!pattern.postfix.isEmpty()) {
        append(pattern.postfix);
    }
    // Reached only when the prefix is empty and nothing was appended: the title itself, which may
    // be empty too.
    if (name.isEmpty()) {
        name = title;
    }
    return name;
}

QString MakeSafeFileName(const QString& text) {
    const WideStringView wide(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<std::size_t>(text.size()));
    // The round trip through the ANSI code page comes first, so the "?" it leaves for characters
    // it cannot express is turned into "." by the loop below.
    const WideString narrowed = NarrowToWide(WideToNarrow(wide, CP_ACP), CP_ACP);
    QString result = QString::fromStdU16String(narrowed);
    for (QChar& c : result) {
        switch (c.unicode()) {
        case u'/':
        case u'\\':
        case u'|':
        case u'*':
        case u'>':
        case u'<':
            c = u'_';
            break;
        case u'?':
        case u',':
            c = u'.';
            break;
        case u'"':
            c = u'\'';
            break;
        case u':':
            c = u'-';
            break;
        default:
            break;
        }
    }
    return result;
}

QString MendLeadingDots(const QString& name) {
    QString mended = name;
    // Only the leading run of dots is changed; the loop stops at the first other character.
    for (QChar& c : mended) {
        if (c != u'.') {
            break;
        }
        c = u'_';
    }
    return mended;
}

namespace {

int EncodedBytes(const QString& text) {
    return static_cast<int>(QFile::encodeName(text).size());
}

} // namespace

QString FitFileName(const QString& name, int reservedBytes) {
    // Bytes are counted in the local file-name encoding, as QFile::encodeName gives them. A limit
    // of 0 or less leaves an empty name.
    const int limit = MaxFileNameBytes - reservedBytes;
    if (EncodedBytes(name) <= limit) {
        return name;
    }
    // Cut between user-perceived characters, so neither a surrogate pair nor a letter and
    // its accent are split.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, name);
    qsizetype fitting = 0;
    // toNextBoundary returns -1 past the end. The longest prefix that ends at a boundary and stays
    // within the limit is kept, and "" is kept when even the first character does not fit.
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        if (EncodedBytes(name.left(next)) > limit) {
            break;
        }
        fitting = next;
    }
    return name.left(fitting);
}

QString MakeUniqueOutputPath(const QString& name, const QString& folder, const QString& extension) {
    QString prefix = folder;
    if (!prefix.endsWith(u'/')) {
        prefix += u'/';
    }
    const int extensionBytes = EncodedBytes(extension);
    auto taken = [](const QString& path) {
        const QFileInfo info(path);
        // exists() follows links, so a dangling symbolic link would look free without the
        // isSymLink check.
        return info.exists() || info.isSymLink();
    };
    QString candidate = prefix + FitFileName(name, extensionBytes) + extension;
    for (int n = 1; taken(candidate); ++n) {
        const QString suffix = u'_' + QString::number(n);
        // The name is refitted for each n because the suffix grows: "_9" takes 2 bytes, "_10"
        // takes 3.
        candidate = prefix + FitFileName(name, extensionBytes + EncodedBytes(suffix)) + suffix + extension;
    }
    return candidate;
}
