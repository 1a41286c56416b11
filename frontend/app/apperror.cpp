// The application-level error dialog.
#include "frontend/app/apperror.h"

#include "frontend/i18n/commondata.h"

void ShowApplicationError(const QString& message) {
    SharedTranslator().MessageDlg(message, TMsgDlgType::Error, mbOK);
}

QString ApplicationErrorText(std::exception_ptr error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        if (!text.isEmpty()) {
            return text;
        }
    } catch (...) {
    }
    return QStringLiteral("An unexpected error occurred.");
}

void HandleCurrentException() {
    const QString text = ApplicationErrorText(std::current_exception());
    try {
        ShowApplicationError(text);
    } catch (...) {
        // The dialog itself failed (out of memory); there is nobody left to tell.
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The application's title. No display name is set: Qt would append it to every window
    // title, and the windows' titles already say what they are.
    setApplicationName(QStringLiteral("Sonvale"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
