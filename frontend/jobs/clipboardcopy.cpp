// Clipboard copies marked as the program's own.
#include "frontend/jobs/clipboardcopy.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

const QString OwnCopyFormat = QStringLiteral("application/x-varnelo-own-copy");

// The process id: a second instance of the program copies with another mark, and its
// copies are pasted like any other program's.
QByteArray OwnMark() {
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

void CopyToClipboard(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(OwnCopyFormat, OwnMark());
    QApplication::clipboard()->setMimeData(data);
}

bool ClipboardHoldsOwnCopy() {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        return true;
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasFormat(OwnCopyFormat) && data->data(OwnCopyFormat) == OwnMark();
}
