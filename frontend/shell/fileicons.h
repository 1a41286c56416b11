// The program's list of small file icons, filled from Qt's file icon provider; the
// stand-in for the system's small-icon list.
#pragma once

#include <QIcon>
#include <QString>

/// The index of the file's small icon in the list; the icon is added when it is new, and
/// files of the same kind share an index. -1 without a GUI application. GUI thread only.
int GetSmallIconIndex(const QString& path);

/// The icon at an index GetSmallIconIndex returned; a null icon for any other index.
QIcon SmallIconAt(int index);
