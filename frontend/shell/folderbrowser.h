// The desktop's folder chooser, and the seam through which tests answer it.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class QWidget;

/// What an answerer sees of a folder chooser about to be shown.
struct TFolderBrowseRequest {
    QString caption;
    QString startFolder;
};

/// Answers a folder chooser instead of a person: the chosen folder, or nothing for Cancel.
using TFolderBrowserAnswerer = std::function<std::optional<QString>(const TFolderBrowseRequest& request)>;

/// Installs the answerer every folder chooser asks from now on (an empty one restores the
/// dialog for a person) and returns the one installed before.
TFolderBrowserAnswerer SetFolderBrowserAnswerer(TFolderBrowserAnswerer answerer);

/// Shows the desktop's folder chooser modally with caption, starting at startFolder, with
/// a button for new folders. Returns the chosen folder, or nothing when cancelled.
std::optional<QString> BrowseForFolder(QWidget* parent, const QString& caption, const QString& startFolder);
