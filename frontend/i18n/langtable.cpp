// Names of the text tables as the translation file writes them.
#include "frontend/i18n/langtable.h"

#include <array>
#include <utility>

namespace {

// Both lookups scan this table in order, so each table kind needs exactly one row here. A kind
// without a row gets an empty name. A name without a row gets no table.
constexpr std::array<std::pair<TLangTable, const char*>, 6> TableNames{{
    {TLangTable::Captions, "captions"},
    {TLangTable::Hints, "hints"},
    {TLangTable::Fonts, "fonts"},
    {TLangTable::Dialogs, "dialogs"},
    {TLangTable::Strings, "strings"},
    {TLangTable::Charsets, "charsets"},
}};

} // namespace

QString LangTableName(TLangTable table) {
    for (const auto& [kind, name] : TableNames) {
        if (kind == table) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

std::optional<TLangTable> LangTableFromName(QStringView name) {
    for (const auto& [kind, text] : TableNames) {
        // The match ignores case, so "Captions" and "CAPTIONS" both give TLangTable::Captions.
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            return kind;
        }
    }
    return std::nullopt;
}
