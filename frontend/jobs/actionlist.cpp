// Action list: bound handlers, suspension, execution from code.
#include "frontend/jobs/actionlist.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

#include "frontend/app/apperror.h"

TActionList::TActionList(QObject* parent) : QObject(parent) {}

void TActionList::Bind(QAction* action, std::function<void()> handler) {
    connect(action, &QAction::triggered, this, Guarded([this, handler = std::move(handler)] {
                // The flag is read when the action fires rather than when it is bound, so a later
                // suspension still blocks handlers bound earlier.
                if (!m_suspended)
                    handler();
            }));
}

bool TActionList::Execute(QAction* action) {
    // Same test as the bound handler, so false means the handler did not run;
    // HandleClipboardChange relies on that to reset its quiet flag.
    if (!action->isEnabled() || m_suspended)
        return false;
    action->trigger();
    return true;
}

void TActionList::SuspendWhileFocused(QWidget* box) {
    m_box = box;
    box->installEventFilter(this);
}

bool TActionList::eventFilter(QObject* watched, QEvent* event) {
    // Only the box from the last SuspendWhileFocused call is compared.
    if (watched == m_box) {
        if (event->type() == QEvent::FocusIn)
            edInputEnter();
        else if (event->type() == QEvent::FocusOut)
            edInputExit();
    }
    // Returning the base result never swallows the event, so the box still receives its focus
    // changes.
    return QObject::eventFilter(watched, event);
}
