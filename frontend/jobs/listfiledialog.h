// The open and save dialogs of list files, and the seam through which tests choose a
// file without a person.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QWidget;

enum class TFileDialogKind { Open, Save };

/// What the dialog about to be shown asks.
struct TFileDialogRequest {
    TFileDialogKind kind;
    QStringList nameFilters; ///< "(*.list)", "(*.*)"
    QString defaultSuffix;   ///< "list"
    QWidget* owner;
    QString folder; ///< where the dialog opens: the Documents folder, else the home folder
};

/// Chooses a file instead of a person: the path, or "" for Cancel.
using TFileDialogAnswerer = std::function<QString(const TFileDialogRequest& request)>;

/// Installs the answerer every list-file dialog asks from now on (an empty one restores
/// the dialogs) and returns the one installed before.
TFileDialogAnswerer SetFileDialogAnswerer(TFileDialogAnswerer answerer);

/// Asks for a list file to open or to save (a save asks before overwriting a file);
/// "" when the user cancels.
QString AskJobListFileName(TFileDialogKind kind, QWidget* owner);
