// The folder chooser.
#include "frontend/shell/folderbrowser.h"

#include <QFileDialog>

#include <utility>

namespace {

// This is a function-local static, empty until an answerer is set; every chooser reads it.
TFolderBrowserAnswerer& Answerer() {
    static TFolderBrowserAnswerer answerer;
    return answerer;
}

} // namespace

TFolderBrowserAnswerer SetFolderBrowserAnswerer(TFolderBrowserAnswerer answerer) {
    // std::exchange stores the new answerer and hands back the old one, so a test can put it back
    // afterwards.
    return std::exchange(Answerer(), std::move(answerer));
}

std::optional<QString> BrowseForFolder(QWidget* parent, const QString& caption, const QString& startFolder) {
    // The answerer is copied, so it stays alive even if it installs another while it answers.
    if (const TFolderBrowserAnswerer answerer = Answerer()) {
        return answerer({caption, startFolder});
    }
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, caption, startFolder, QFileDialog::ShowDirsOnly);
    // The dialog gives an empty text on Cancel, which becomes nothing here.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}
