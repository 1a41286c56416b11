// Translatable texts of the control kinds the program's windows use.
#include "frontend/i18n/langcontrols.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char TranslatedProperty[] = "siLangTranslated";

// Depth-first walk. A child window other than a menu, or a widget marked as having its own
// translator, is skipped with its whole subtree. Unnamed objects are left out but still searched.
void Collect(QObject* parent, QMultiHash<QString, QObject*>& found) {
    for (QObject* child : parent->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) {
            // Popup menus are top-level windows in Qt, so the isWindow test alone would drop them.
            const bool ownWindow = widget->isWindow() && !qobject_cast<QMenu*>(widget);
            if (ownWindow || widget->property(TranslatedProperty).toBool()) {
                continue;
            }
        }
        if (!child->objectName().isEmpty()) {
            // A multi-hash keeps every object when several share an object name.
            found.insert(child->objectName(), child);
        }
        Collect(child, found);
    }
}

} // namespace

QMultiHash<QString, QObject*> NamedControls(QWidget* window) {
    QMultiHash<QString, QObject*> found;
    if (window) {
        Collect(window, found);
    }
    return found;
}

void MarkTranslatedWindow(QWidget* window, bool marked) {
    if (window) {
        // Unmarking stores an invalid QVariant, which removes the dynamic property; reading it
        // then gives false.
        window->setProperty(TranslatedProperty, marked ? QVariant(true) : QVariant());
    }
}

namespace {

// The tool tip an action without one of its own shows for its caption: without "...",
// without the "&" of a shortcut letter, trimmed.
QString CaptionAsToolTip(QString text) {
    // e.g. "&Paste..." becomes "Paste".
    text.remove(QStringLiteral("..."));
    // Removing an '&' moves the next character to position i, which the increment then passes
    // over. So "&&" (a literal ampersand) leaves one '&'.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            text.remove(i, 1);
        }
    }
    return text.trimmed();
}

} // namespace

std::optional<QString> ControlCaption(const QObject* control) {
    // The first matching kind decides. Any other object, line edits included, gives nullopt.
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    if (auto* menu = qobject_cast<const QMenu*>(control)) {
        return menu->title();
    }
    if (auto* action = qobject_cast<const QAction*>(control)) {
        return action->text();
    }
    return std::nullopt;
}

// False for an object without a caption; then nothing is set.
bool SetControlCaption(QObject* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
    } else {
        return false;
    }
    return true;
}

std::optional<QString> ControlHint(const QObject* control) {
    if (auto* action = qobject_cast<const QAction*>(control)) {
        // Without a tool tip of its own an action shows its caption; that follows the
        // caption's language by itself and is no hint to translate.
        if (action->toolTip() == CaptionAsToolTip(action->text())) {
            // Empty text rather than nullopt: the action can carry a hint but has none to
            // translate, e.g. caption "&Open..." with tool tip "Open".
            return QString();
        }
        return action->toolTip();
    }
    if (auto* widget = qobject_cast<const QWidget*>(control)) {
        // Any other widget, whatever its kind, reports its tool tip, which may be empty.
        return widget->toolTip();
    }
    return std::nullopt;
}

bool SetControlHint(QObject* control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setToolTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(control)) {
        widget->setToolTip(text);
    } else {
        return false;
    }
    return true;
}

QString ColumnKey(const QString& controlName, int column) {
    // e.g. ("lvFiles", 2) gives "lvFiles.Columns[2]", which ParseColumnKey turns back into the
    // same pair.
    return QStringLiteral("%1.Columns[%2]").arg(controlName).arg(column);
}

bool ParseColumnKey(const QString& key, QString* controlName, int* column) {
    // The greedy (.+) reaches the last ".Columns[", so "a.Columns[1].Columns[2]" splits into
    // "a.Columns[1]" and 2. The static pattern is compiled once.
    static const QRegularExpression pattern(QStringLiteral("^(.+)\\.Columns\\[(\\d+)\\]$"));
    const QRegularExpressionMatch match = pattern.match(key);
    if (!match.hasMatch()) {
        return false;
    }
    *controlName = match.captured(1);
    *column = match.captured(2).toInt();
    return true;
}
