// List-file dialogs.
#include "frontend/jobs/listfiledialog.h"

#include <QFileDialog>

namespace {

TFileDialogAnswerer& Answerer() {
    static TFileDialogAnswerer answerer;
    return answerer;
}

} // namespace

TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer answerer) {
    return std::exchange(Answerer(), std::move(answerer));
}

QString AskJobListFileName(TFileDialogKind kind, QWidget* owner) {
    const TFileDialogRequest request{
        kind, {QStringLiteral("(*.list)"), QStringLiteral("(*.*)")}, QStringLiteral("list"), owner};
    if (Answerer())
        return Answerer()(request);
    QFileDialog dialog(owner);
    dialog.setAcceptMode(kind == TFileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(kind == TFileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
