// Builds and shows the localized message dialog.
#include "frontend/i18n/messagedlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <array>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* name;
    TModalResult result;
    QMessageBox::ButtonRole role;
};

// This row order is the order buttons are added to the dialog and the order answers are checked
// against. Each name is a dialog captions key that matches a translator's built-in captions.
constexpr std::array<ButtonInfo, 11> Buttons{{
    {mbYes, "Yes", mrYes, QMessageBox::YesRole},
    {mbNo, "No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "Abort", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "Ignore", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "All", mrAll, QMessageBox::AcceptRole},
    {mbNoToAll, "No To All", mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "Yes To All", mrYesToAll, QMessageBox::YesRole},
    {mbHelp, "Help", mrHelp, QMessageBox::HelpRole},
}};

// CreateMessageDlg writes these properties, and ShowOnThisThread reads them back to map a click,
// or no click, to a TModalResult.
constexpr char ResultProperty[] = "modalResult";
constexpr char EscapeProperty[] = "escapeResult";

// This lock guards the function-local static answerer for both installing it and copying it.
std::mutex answererLock;
TMessageDlgAnswerer& Answerer() {
    static TMessageDlgAnswerer answerer;
    return answerer;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// For example, mbYes | mbNo gives mrNo. mbAbort | mbRetry | mbIgnore has no Cancel, No or OK
// button, so it falls through to mrCancel.
TModalResult EscapeResult(TMsgDlgButtons buttons) {
    if (buttons & mbCancel) {
        return mrCancel;
    }
    if (buttons & mbNo) {
        return mrNo;
    }
    if (buttons & mbOK) {
        return mrOk;
    }
    return mrCancel;
}

// The dialog is built even when an answerer replies, so the answerer can inspect it. The
// unique_ptr deletes the dialog on every return path.
TModalResult ShowOnThisThread(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              const TDialogCaptionLookup& captions) {
    std::unique_ptr<QMessageBox> dialog(CreateMessageDlg(text, type, buttons, captions));
    const auto escape = static_cast<TModalResult>(dialog->property(EscapeProperty).toInt());

    // The answerer is copied under the lock and called after the lock is released. This way an
    // answerer may call SetMessageDlgAnswerer without deadlocking.
    TMessageDlgAnswerer answerer;
    {
        std::lock_guard lock(answererLock);
        answerer = Answerer();
    }
    if (answerer) {
        const TModalResult answer = answerer({type, dialog->windowTitle(), text, buttons, dialog.get()});
        // An answer counts only if it matches a button the dialog offers. For example, with Yes |
        // No, an answer of mrCancel becomes the escape result mrNo.
        for (const ButtonInfo& info : Buttons) {
            if (info.result == answer && (buttons & info.button)) {
                return answer;
            }
        }
        return escape;
    }

    dialog->exec();
    // No clicked button, or a button without the result property, falls back to the escape result.
    if (QAbstractButton* clicked = dialog->clickedButton()) {
        const QVariant result = clicked->property(ResultProperty);
        if (result.isValid()) {
            return static_cast<TModalResult>(result.toInt());
        }
    }
    return escape;
}

} // namespace

QString DialogTitleName(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    }
    return {};
}

QString DialogButtonName(TMsgDlgBtn button) {
    for (const ButtonInfo& info : Buttons) {
        if (info.button == button) {
            return QString::fromLatin1(info.name);
        }
    }
    return {};
}

// A value holding more than one flag matches no row and gives mrNone.
TModalResult DialogButtonResult(TMsgDlgBtn button) {
    for (const ButtonInfo& info : Buttons) {
        if (info.button == button) {
            return info.result;
        }
    }
    return mrNone;
}

// The dialog is parented to the active window, but the caller owns it and must delete it. Plain
// text format keeps markup in the message from being rendered.
QMessageBox* CreateMessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                              const TDialogCaptionLookup& captions) {
    auto* dialog = new QMessageBox(IconOf(type), captions(DialogTitleName(type)), text, QMessageBox::NoButton,
                                   QApplication::activeWindow());
    dialog->setTextFormat(Qt::PlainText);
    QPushButton* defaultButton = nullptr;
    QPushButton* escapeButton = nullptr;
    const TModalResult escape = EscapeResult(buttons);
    for (const ButtonInfo& info : Buttons) {
        if (!(buttons & info.button)) {
            continue;
        }
        QPushButton* button = dialog->addButton(captions(QString::fromLatin1(info.name)), info.role);
        // Spaces are removed from the name, so "No To All" becomes "btnNoToAll".
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(info.name).remove(u' '));
        button->setProperty(ResultProperty, static_cast<int>(info.result));
        if (info.result == escape) {
            escapeButton = button;
        }
        // OK always takes the default. Yes takes it only when there is no OK. Otherwise the first
        // added button stays. For example, Yes | No | Cancel defaults to Yes, and Retry | Cancel
        // defaults to Retry.
        const bool preferred = info.button == mbOK || (info.button == mbYes && !(buttons & mbOK));
        if (!defaultButton || preferred) {
            defaultButton = button;
        }
    }
    if (defaultButton) {
        dialog->setDefaultButton(defaultButton);
    }
    // The escape button is set only when a button with the escape result is present. The property
    // below still records the escape result either way.
    if (escapeButton) {
        dialog->setEscapeButton(escapeButton);
    }
    dialog->setProperty(EscapeProperty, static_cast<int>(escape));
    return dialog;
}

// The new answerer is swapped in under the lock, and the previous one is returned so a caller can
// restore it.
TMessageDlgAnswerer SetMessageDlgAnswerer(TMessageDlgAnswerer answerer) {
    std::lock_guard lock(answererLock);
    return std::exchange(Answerer(), std::move(answerer));
}

// Off the GUI thread, the dialog runs on the application's thread while this thread blocks. That
// blocking is why capturing by reference is sound. Without an application object, the dialog is
// shown on the calling thread.
TModalResult ShowMessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            const TDialogCaptionLookup& captions) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        TModalResult result = mrCancel;
        QMetaObject::invokeMethod(
            app, [&] { result = ShowOnThisThread(text, type, buttons, captions); },
            Qt::BlockingQueuedConnection);
        return result;
    }
    return ShowOnThisThread(text, type, buttons, captions);
}
