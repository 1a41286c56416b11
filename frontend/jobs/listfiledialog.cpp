// List-file dialogs.
#include "frontend/jobs/listfiledialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "frontend/shell/datafolders.h"

namespace {

// Function-local static, created on first use; it stays an empty std::function until
// SetFileDialogAnswerer installs one.
TFileDialogAnswerer& Answerer() {
    static TFileDialogAnswerer answerer;
    return answerer;
}

// List files are the user's documents; the working folder is wherever the program was started.
QString ListFileFolder() {
    const QString documents = DocumentsFolder();
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer answerer) {
    // std::exchange puts the new answerer in place and hands back the old one, so a caller can
    // restore it later.
    return std::exchange(Answerer(), std::move(answerer));
}

QString AskJobListFileName(TFileDialogKind kind, QWidget* owner) {
    const TFileDialogRequest request{kind,
                                     {QStringLiteral("(*.list)"), QStringLiteral("(*.*)")},
                                     QStringLiteral("list"),
                                     owner,
                                     ListFileFolder()};
    // An installed answerer replaces the dialog completely and gets the same request the dialog
    // would have used.
    if (Answerer())
        return Answerer()(request);
    QFileDialog dialog(owner, QString(), request.folder);
    dialog.setAcceptMode(kind == TFileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save accepts a name that does not exist yet, while an open accepts only an existing file.
    dialog.setFileMode(kind == TFileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Cancel, or an accept that selects no file, gives "".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
