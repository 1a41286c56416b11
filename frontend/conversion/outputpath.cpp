// The output path of one job.
#include "frontend/conversion/outputpath.h"

#include <QDir>

#include "frontend/conversion/frmnameformat.h"
#include "frontend/i18n/commondata.h"

// Dots are mended before cutting, so the mended name is what gets measured against the limit.
QString FileSystemName(const QString& cleanedName, int reservedBytes) {
    return FitFileName(MendLeadingDots(cleanedName), reservedBytes);
}

QString MakeJobOutputPath(const TfrmNameFormat& nameFormat, const QString& outputFolder, const QString& title,
                          const std::optional<QString>& playlistTitle, const QString& extension) {
    QString folder = outputFolder;
    if (playlistTitle) {
        const QString subfolder = FileSystemName(MakeSafeFileName(*playlistTitle));
        // An empty subfolder name leaves folder as outputFolder, and mkpath below still has to
        // create it.
        if (!subfolder.isEmpty()) {
            if (!folder.endsWith(u'/')) {
                folder += u'/';
            }
            folder += subfolder;
        }
        if (!QDir().mkpath(folder)) {
            // The box shows the first shared text, then the folder in its own paragraph, then the
            // second text.
            SharedTranslator().MessageDlg(SharedText(QStringLiteral("IDS_83"), QString()) +
                                              QStringLiteral("\n\n") + folder + QStringLiteral("\n\n") +
                                              SharedText(QStringLiteral("IDS_84"), QString()),
                                          TMsgDlgType::Information, mbOK);
            return QString();
        }
    }
    QString name = MakeSafeFileName(nameFormat.BuildOutputName(title, false));
    // Falls back to the cleaned title first and then to a fixed name, so MakeUniqueOutputPath
    // never gets an empty name.
    if (name.isEmpty()) {
        name = MakeSafeFileName(title);
    }
    if (name.isEmpty()) {
        name = QStringLiteral("Untitled");
    }
    // MakeUniqueOutputPath cuts what is too long, with room for its numbering.
    return MakeUniqueOutputPath(MendLeadingDots(name), folder, extension);
}
