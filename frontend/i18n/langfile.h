// The translation file "Translate.sib": its languages and every translator's texts, parsed.
#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include "frontend/i18n/langtable.h"

/// The texts of one translator (one section of the file): table → key → language → text.
class TLangSection {
public:
    void SetText(TLangTable table, const QString& key, int language, const QString& text);
    /// The text of key in language, or nothing when the section has none.
    std::optional<QString> Text(TLangTable table, const QString& key, int language) const;
    /// Every key of a table that has a text in at least one language.
    QStringList Keys(TLangTable table) const;

private:
    QMap<int, QHash<QString, QMap<int, QString>>> m_tables; // keyed by TLangTable
};

/// A parsed translation file. Parsing never stops at a bad line: the line is skipped and
/// named in Problems(), so one typo costs one text, not the whole file.
class TLangFile {
public:
    /// Parses the UTF-8 text of a translation file; sourceName names it in problem texts.
    static TLangFile Parse(const QByteArray& utf8, const QString& sourceName);
    /// Reads and parses the file at path. A file that cannot be read gives no languages
    /// and one problem naming the file.
    static TLangFile Load(const QString& path);

    /// Whether the file could be read at all.
    bool IsRead() const { return m_read; }
    /// Language names in file order; language number n is Languages()[n - 1].
    const QStringList& Languages() const { return m_languages; }
    /// The section of a translator ("dmCommonData", "frmOptions", ...), or null.
    const TLangSection* Section(const QString& name) const;
    QStringList SectionNames() const { return m_sections.keys(); }
    /// One text per skipped line or other defect: "<file>:<line>: <what is wrong>".
    const QStringList& Problems() const { return m_problems; }

private:
    bool m_read = false;
    QStringList m_languages;
    QMap<QString, TLangSection> m_sections;
    QStringList m_problems;
};

/// Turns the escapes of a file text into characters: "\n" line feed, "\t" tab, "\s" space,
/// "\\" backslash. Unknown escapes stay as written; sets ok to false for them.
QString UnescapeLangText(QStringView text, bool* ok = nullptr);
/// The inverse of UnescapeLangText, for writing texts back.
QString EscapeLangText(QStringView text);
