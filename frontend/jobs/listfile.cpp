// Writing and reading list files.
#include "frontend/jobs/listfile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTreeWidget>

#include "frontend/jobs/jobitem.h"
#include "frontend/jobs/listfiledialog.h"
#include "platform/text/text.h"

namespace {

QString DecodeListFile(const QByteArray& bytes) {
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        return bytes.size() >= qsizetype(mark.size()) &&
               std::equal(mark.begin(), mark.end(), bytes.begin(),
                          [](unsigned char m, char b) { return m == static_cast<unsigned char>(b); });
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return QString::fromUtf8(bytes.mid(3));
    const bool littleEndian = startsWith({0xFF, 0xFE});
    if (littleEndian || startsWith({0xFE, 0xFF})) {
        QString text;
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            text += QChar(littleEndian ? char16_t(first | second << 8) : char16_t(first << 8 | second));
        }
        return text;
    }
    return QString::fromStdU16String(NarrowToWide(std::string_view(bytes.constData(), bytes.size()), CP_ACP));
}

} // namespace

QStringList JobListAddresses(QTreeWidget* view) {
    QStringList addresses;
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        if (const TDownloadingInfo* record = JobRecord(view->topLevelItem(row)))
            addresses << record->Url;
    }
    return addresses;
}

// Builds the whole file in memory first, one line per entry, so the file is written with a single
// write call.
bool WriteJobListFile(const QString& fileName, const QStringList& lines) {
    std::string content;
    for (const QString& line : lines) {
        content += WideToNarrow(line.toStdU16String(), CP_ACP);
        content += "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces fileName only on commit(), so a failed
    // write leaves an existing list file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write is treated as a failure: cancelWriting() discards the temporary file and the
    // target is not touched.
    if (file.write(content.data(), qint64(content.size())) != qint64(content.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QStringList> ReadJobListFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() does not report a failed read in its result, so the device's error state is
    // checked instead.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // CR LF comes first in the alternation so that it counts as one line break and not as two. The
    // expression is static and is compiled only once.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList kept;
    for (const QString& line : DecodeListFile(bytes).split(lineEnd)) {
        // The test is case-sensitive, so a line holding only "YouTube" is dropped.
        if (!line.isEmpty() && line.contains(QStringLiteral("youtube")))
            kept << line;
    }
    // A readable file that keeps no line gives the same empty result as an unreadable one.
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

bool SaveJobList(QTreeWidget* view, QWidget* owner) {
    const QString fileName = AskJobListFileName(TFileDialogKind::Save, owner);
    if (fileName.isEmpty())
        return false;
    return WriteJobListFile(fileName, JobListAddresses(view));
}

std::optional<TChosenJobList> ChooseJobListFile(QWidget* owner) {
    const QString fileName = AskJobListFileName(TFileDialogKind::Open, owner);
    if (fileName.isEmpty())
        return std::nullopt;
    // fileName is set even when lines is empty, so a caller can tell a failed read from a
    // cancelled dialog, which returns nothing.
    return TChosenJobList{fileName, ReadJobListFile(fileName)};
}

bool IsJobListFileName(const QString& fileName) {
    // The test is case-sensitive: "a.LIST" is not a list file.
    return fileName.endsWith(QStringLiteral(".list"), Qt::CaseSensitive);
}
