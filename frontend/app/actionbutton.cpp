// Buttons bound to actions.
#include "frontend/app/actionbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>

void BindButtonToAction(QAbstractButton* button, QAction* action) {
    // QPointer makes update do nothing once the button is gone; the action itself is captured as a
    // plain pointer.
    auto update = [button = QPointer<QAbstractButton>(button), action] {
        if (!button) {
            return;
        }
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setVisible(action->isVisible());
    };
    // Copies the action's current state at once, not only on its next change.
    update();
    // With the button as context, this connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, update);
    QObject::connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
}
