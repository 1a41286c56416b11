// The application's error dialog for errors raised in event handlers: no exception may
// escape into Qt; it is caught here, shown, and the window stays open.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include <QApplication>
#include <QString>

/// Shows an error in the application's error dialog (an error message with an OK button,
/// title and caption in the active language).
void ShowApplicationError(const QString& message);

/// The text a person sees for an exception: its message, or a general text for
/// exceptions that carry none.
QString ApplicationErrorText(std::exception_ptr error);

/// Shows the exception being handled; call it only inside a catch block.
void HandleCurrentException();

/// Wraps an event handler so that whatever it raises is shown in the error dialog and
/// goes no further: connect(btnOk, &QPushButton::clicked, this, Guarded(this, &TfrmX::btnOkClick)).
template <typename Window, typename... Args> auto Guarded(Window* window, void (Window::*handler)(Args...)) {
    return [window, handler](Args... args) {
        try {
            (window->*handler)(std::forward<Args>(args)...);
        } catch (...) {
            HandleCurrentException();
        }
    };
}

/// The same for any callable: connect(timer, &QTimer::timeout, this, Guarded([this] { ... })).
/// A handler that takes no arguments ignores those of the signal.
template <typename Handler> auto Guarded(Handler handler) {
    // The declared return type lets Qt count the arguments without instantiating the body.
    return [handler = std::move(handler)](auto&&... args) mutable -> void {
        try {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
                handler(std::forward<decltype(args)>(args)...);
            } else {
                handler();
            }
        } catch (...) {
            HandleCurrentException();
        }
    };
}

/// The program's application object, named "Sonvale": an exception that an event handler
/// lets through is caught where the event is delivered and shown in the error dialog.
/// Window titles are shown as the windows set them (no display name is appended).
class TApplication final : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
