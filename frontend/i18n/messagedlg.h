// The localized message dialog: types, buttons and results, and the seam through which
// tests answer it without a person.
#pragma once

#include <functional>

#include <QFlags>
#include <QString>

class QMessageBox;

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

/// The button that closed a message dialog. Closing the box by its close button or
/// Escape gives the result of its Cancel button (else No, else OK), or mrCancel.
enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrHelp = 11,
};

/// The dialog captions table names: "Warning", "Error", "Information", "Confirm" for the
/// titles and "Yes", "No", "OK", ... for the buttons.
QString DialogTitleName(TMsgDlgType type);
QString DialogButtonName(TMsgDlgBtn button);
/// The result a button gives.
TModalResult DialogButtonResult(TMsgDlgBtn button);

/// Finds the caption of a dialog captions name in the active language.
using TDialogCaptionLookup = std::function<QString(const QString& name)>;

/// Builds (does not show) a message dialog: title and button captions from captions,
/// buttons in the fixed order Yes, No, OK, Cancel, Abort, Retry, Ignore, All, No to All,
/// Yes to All, Help; the default button OK, else Yes, else the first; Escape on Cancel,
/// else No, else OK. Each button carries its TModalResult in the property "modalResult".
QMessageBox* CreateMessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              const TDialogCaptionLookup& captions);

/// What an answerer sees of a dialog about to be shown; the dialog itself is built and
/// may be inspected (captions, icon) or grabbed.
struct TMessageDlgRequest {
    TMsgDlgType type;
    QString title;
    QString text;
    TMsgDlgButtons buttons;
    QMessageBox* dialog;
};

/// Answers a dialog instead of a person. mrNone or mrCancel without a Cancel button,
/// or any button the dialog does not offer, count as closing the box.
using TMessageDlgAnswerer = std::function<TModalResult(const TMessageDlgRequest& request)>;

/// Installs the answerer every message dialog asks from now on (an empty one restores
/// modal dialogs for a person) and returns the one installed before.
TMessageDlgAnswerer SetMessageDlgAnswerer(TMessageDlgAnswerer answerer);

/// Shows a message dialog modally (or asks the answerer) and returns the button pressed.
/// Callable from any thread: off the GUI thread it waits for the GUI thread to show it.
TModalResult ShowMessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            const TDialogCaptionLookup& captions);
