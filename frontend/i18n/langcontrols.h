// Reading and replacing the translatable texts of a window's controls, found by object name.
#pragma once

#include <optional>

#include <QMultiHash>
#include <QString>

class QObject;
class QWidget;

/// The named objects of window (widgets, actions, menus) by object name. Child windows
/// (dialogs owned by the window) and widgets with their own translator are left out, with
/// everything inside them; popup menus belong to the window.
QMultiHash<QString, QObject*> NamedControls(QWidget* window);

/// Whether a widget has a translator of its own (set by the translator on its window).
void MarkTranslatedWindow(QWidget* window, bool marked);

/// The caption of a control: the text of buttons, labels and actions, the title of group
/// boxes and menus. Nothing for other controls (edits hold the user's data).
std::optional<QString> ControlCaption(const QObject* control);
bool SetControlCaption(QObject* control, const QString& text);

/// The tool tip of a widget or action; nothing for other objects.
std::optional<QString> ControlHint(const QObject* control);
bool SetControlHint(QObject* control, const QString& text);

/// The captions key of a column header: "<control>.Columns[<column>]".
QString ColumnKey(const QString& controlName, int column);
/// Splits a column key; false for any other key.
bool ParseColumnKey(const QString& key, QString* controlName, int* column);
