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

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        return false;
    }
}
