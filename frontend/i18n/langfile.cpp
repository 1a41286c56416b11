// Parser of the translation file; the format is described at the top of Translate.sib.
#include "frontend/i18n/langfile.h"

#include <QFile>
#include <QStringDecoder>

#include <utility>
#include <vector>

namespace {

constexpr QLatin1String LanguagesSection("Languages");

/// Where a text was written, so numbers beyond the language list can be named at the end.
struct TextPlace {
    int line;
    int language;
};

bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t';
}

/// "N = text" → (N, raw text); N 0 when the line has no such form.
std::pair<int, QStringView> SplitNumbered(QStringView line) {
    // The line is split at the first '=': "2 = Hallo = hi" gives (2, "Hallo = hi"). No '=', a
    // non-number or a number below 1 gives 0.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return {0, {}};
    }
    bool ok = false;
    const int number = line.left(eq).trimmed().toInt(&ok);
    if (!ok || number < 1) {
        return {0, {}};
    }
    return {number, line.mid(eq + 1).trimmed()};
}

} // namespace

void TLangSection::SetText(TLangTable table, const QString& key, int language, const QString& text) {
    // Nested maps table → key → language. A second text for the same three replaces the first.
    m_tables[static_cast<int>(table)][key][language] = text;
}

// Each missing level gives nullopt, so an absent text is told apart from an empty one.
std::optional<QString> TLangSection::Text(TLangTable table, const QString& key, int language) const {
    const auto t = m_tables.constFind(static_cast<int>(table));
    if (t == m_tables.cend()) {
        return std::nullopt;
    }
    const auto k = t->constFind(key);
    if (k == t->cend()) {
        return std::nullopt;
    }
    const auto l = k->constFind(language);
    if (l == k->cend()) {
        return std::nullopt;
    }
    return *l;
}

QStringList TLangSection::Keys(TLangTable table) const {
    const auto t = m_tables.constFind(static_cast<int>(table));
    return t == m_tables.cend() ? QStringList{} : t->keys();
}

QString UnescapeLangText(QStringView text, bool* ok) {
    QString result;
    result.reserve(text.size());
    bool clean = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash as the last character is kept as written but marks the text unclean: "a\"
        // stays "a\".
        if (c != u'\\' || i + 1 == text.size()) {
            clean = clean && c != u'\\';
            result += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n') {
            result += u'\n';
        } else if (next == u't') {
            result += u'\t';
        } else if (next == u's') {
            result += u' ';
        } else if (next == u'\\') {
            result += u'\\';
        } else {
            // An unknown escape keeps both characters: "a\qb" stays "a\qb" and marks the text
            // unclean.
            clean = false;
            result += c;
            result += next;
        }
    }
    if (ok) {
        *ok = clean;
    }
    return result;
}

QString EscapeLangText(QStringView text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Spaces are escaped only as first or last character, since the parser trims the raw text:
        // " a b " becomes "\sa b\s".
        const bool edge = i == 0 || i + 1 == text.size();
        if (c == u'\\') {
            result += QLatin1String("\\\\");
        } else if (c == u'\n') {
            result += QLatin1String("\\n");
        } else if (c == u'\t') {
            result += QLatin1String("\\t");
        } else if (c == u' ' && edge) {
            result += QLatin1String("\\s");
        } else {
            result += c;
        }
    }
    return result;
}

TLangFile TLangFile::Parse(const QByteArray& utf8, const QString& sourceName) {
    TLangFile file;
    // Only Parse sets m_read; Load returns a file without it when it cannot open the file.
    file.m_read = true;
    auto problem = [&](int line, const QString& what) {
        file.m_problems << QStringLiteral("%1:%2: %3").arg(sourceName).arg(line).arg(what);
    };

    QMap<int, QString> languages;
    std::vector<TextPlace> places;
    QString section;               // "" before the first section header
    TLangSection* texts = nullptr; // null in [Languages] and before the first section
    // The table of the entry whose texts follow, valid while hasTable; a plain value rather
    // than an optional, which the optimiser wrongly takes for uninitialised.
    TLangTable table = TLangTable::Captions;
    bool hasTable = false;
    QString key;
    bool entryBroken = false;   // the entry's header was reported; its texts are skipped quietly
    bool brokenSection = false; // likewise for the lines under a broken section header
    QHash<QString, int> seen;   // "table|key|language" of the current section → line

    QByteArray bytes = utf8;
    // A UTF-8 byte order mark is dropped so it does not become part of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    const QList<QByteArray> rawLines = bytes.split('\n');
    for (qsizetype index = 0; index < rawLines.size(); ++index) {
        const int lineNumber = static_cast<int>(index) + 1;
        // A fresh decoder for each line, so a bad byte sequence costs only its own line and
        // carries no state into the next.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString line = decoder.decode(rawLines[index]);
        if (decoder.hasError()) {
            problem(lineNumber, QStringLiteral("the line is not valid UTF-8 and was skipped"));
            continue;
        }
        // Trailing whitespace goes, "\r" of CRLF line ends included. Leading indentation stays, as
        // it tells text lines from entry headers.
        while (!line.isEmpty() && line.back().isSpace()) {
            line.chop(1);
        }
        const QStringView trimmed = QStringView(line).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';')) {
            continue;
        }

        if (trimmed.startsWith(u'[')) {
            // "[]" is too short and counts as broken, like a header without its ']'.
            if (!trimmed.endsWith(u']') || trimmed.size() < 3) {
                problem(lineNumber, QStringLiteral("a section header must read [name]; the lines up to "
                                                   "the next section were skipped"));
                section.clear();
                brokenSection = true;
                texts = nullptr;
                entryBroken = true;
                hasTable = false;
                continue;
            }
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            brokenSection = false;
            hasTable = false;
            entryBroken = false;
            seen.clear();
            // "[Languages]" in any letter case selects the language list. Any other name gets its
            // section, or reuses it, so a repeated header adds to the same section, while the
            // duplicate check starts over because seen was cleared.
            texts = section.compare(LanguagesSection, Qt::CaseInsensitive) == 0 ? nullptr
                                                                                : &file.m_sections[section];
            continue;
        }

        if (section.isEmpty()) {
            // Under a broken header, lines are skipped without further problems, since the header
            // itself was reported.
            if (!brokenSection) {
                problem(lineNumber, QStringLiteral("text outside of any section was skipped"));
            }
            continue;
        }

        if (!texts) { // [Languages]: "N = name"
            const auto [number, name] = SplitNumbered(trimmed);
            if (number == 0) {
                problem(lineNumber, QStringLiteral("a language line must read \"number = name\""));
            } else if (languages.contains(number)) {
                problem(lineNumber, QStringLiteral("language %1 is listed twice").arg(number));
            } else {
                // Language names are unescaped like texts. For a number listed twice, the first
                // name stays.
                languages[number] = UnescapeLangText(name);
            }
            continue;
        }

        // An entry header starts in column one; a leading space or tab makes the line a text line.
        if (!IsSpace(line.front())) { // entry header: "table key"
            // Table name and key are split at the first space only; a tab there leaves the whole
            // line as the table name.
            const qsizetype gap = trimmed.indexOf(u' ');
            const QStringView tableName = gap < 0 ? trimmed : trimmed.left(gap);
            key = gap < 0 ? QString() : trimmed.mid(gap + 1).trimmed().toString();
            const std::optional<TLangTable> named = LangTableFromName(tableName);
            hasTable = named.has_value();
            table = named.value_or(TLangTable::Captions);
            entryBroken = false;
            bool isNumber = false;
            // Converted only to learn whether the word is a number: an unindented "1 = Hello"
            // reads as a header whose table name is "1".
            static_cast<void>(tableName.toInt(&isNumber));
            if (!hasTable && isNumber) {
                problem(lineNumber, QStringLiteral("a text line (\"number = text\") must be indented"));
                entryBroken = true;
            } else if (!hasTable) {
                problem(lineNumber, QStringLiteral("unknown table \"%1\"; known are captions, hints, fonts, "
                                                   "dialogs, strings and charsets")
                                        .arg(tableName.toString()));
                entryBroken = true;
            } else if (key.isEmpty()) {
                problem(lineNumber, QStringLiteral("the entry names no key"));
                // An entry without a key cannot store texts. Clearing hasTable makes its text
                // lines skip quietly.
                hasTable = false;
                entryBroken = true;
            }
            continue;
        }

        // Indented: "N = text" of the current entry.
        if (!hasTable) {
            // After a reported header, its text lines are skipped without a problem each.
            if (!entryBroken) {
                problem(lineNumber,
                        QStringLiteral("a text line needs an entry line (\"table key\") above it"));
            }
            continue;
        }
        const auto [language, raw] = SplitNumbered(trimmed);
        if (language == 0) {
            problem(lineNumber, QStringLiteral("a text line must read \"language number = text\""));
            continue;
        }
        bool clean = true;
        const QString text = UnescapeLangText(raw, &clean);
        if (!clean) {
            problem(lineNumber, QStringLiteral("unknown escape kept as written (use \\n, \\t, \\s or \\\\)"));
        }
        // The id joins table name, key and language number; seen holds the line of its latest text
        // in this section.
        const QString id = QStringLiteral("%1|%2|%3").arg(LangTableName(table), key).arg(language);
        // For a duplicate the later text wins and the report names the earlier line. Seen is then
        // updated, so a third text names the second.
        if (const auto earlier = seen.constFind(id); earlier != seen.cend()) {
            problem(lineNumber, QStringLiteral("%1 %2 has a text for language %3 already on line %4; "
                                               "this one is used")
                                    .arg(LangTableName(table), key)
                                    .arg(language)
                                    .arg(*earlier));
        }
        seen[id] = lineNumber;
        // The text is stored even when its language number lies beyond the list. That is reported
        // only after the loop, once the count is known.
        texts->SetText(table, key, language, text);
        places.push_back({lineNumber, language});
    }

    // Language numbers are positions: a gap would shift every later language.
    const int count = languages.isEmpty() ? 0 : languages.lastKey();
    // e.g. languages 1 and 3 give count 3: language 2 is reported missing and named "Language N2".
    // A listed language with an empty name gets the same kind of name without a problem.
    for (int n = 1; n <= count; ++n) {
        QString name = languages.value(n);
        if (!languages.contains(n)) {
            problem(0, QStringLiteral("language %1 is missing from [Languages]").arg(n));
        }
        if (name.isEmpty()) {
            name = QStringLiteral("Language N%1").arg(n);
        }
        file.m_languages << name;
    }
    if (count == 0) {
        problem(0, QStringLiteral("the file lists no languages ([Languages] section)"));
    }
    for (const TextPlace& place : places) {
        // e.g. with three languages, a text for language 5 is reported at its own line but stays
        // stored.
        if (place.language > count) {
            problem(place.line,
                    QStringLiteral("language %1 is not listed in [Languages]").arg(place.language));
        }
    }
    return file;
}

TLangFile TLangFile::Load(const QString& path) {
    QFile source(path);
    // A file that cannot be opened gives one problem naming the path and Qt's error text, with no
    // line number.
    if (!source.open(QIODevice::ReadOnly)) {
        TLangFile file;
        file.m_problems
            << QStringLiteral("%1: cannot read the translation file: %2").arg(path, source.errorString());
        return file;
    }
    return Parse(source.readAll(), path);
}

const TLangSection* TLangFile::Section(const QString& name) const {
    const auto it = m_sections.constFind(name);
    // Null for a name without a section. The name is looked up exactly as written in the header;
    // only "Languages" is matched in any letter case.
    return it == m_sections.cend() ? nullptr : &*it;
}
