// The kinds of text table a translator holds for every language.
#pragma once

#include <optional>

#include <QString>
#include <QStringView>

enum class TLangTable {
    Captions, ///< control name (or the window's class name) → caption or text
    Hints,    ///< control name → tool tip
    Fonts,    ///< window class name → font family
    Dialogs,  ///< fixed names ("Yes", "Cancel", ...) → message box titles and button captions
    Strings,  ///< "IDS_" + number → texts the code looks up
    Charsets, ///< window class name → character set name
};

/// The name of a table as the translation file writes it ("captions", "strings", ...).
QString LangTableName(TLangTable table);

/// The table a translation file name stands for; nothing for an unknown name.
std::optional<TLangTable> LangTableFromName(QStringView name);
