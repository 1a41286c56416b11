// The program's one language dispatcher: the language list, the active language and the
// translation file, handed to every attached translator.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "frontend/i18n/langfile.h"

class TLangTranslator;

class TLangDispatcher final : public QObject {
    Q_OBJECT

public:
    /// Starts with the built-in language only: one entry "Language N1", active 1.
    explicit TLangDispatcher(QObject* parent = nullptr);
    ~TLangDispatcher() override;
    TLangDispatcher(const TLangDispatcher&) = delete;
    TLangDispatcher& operator=(const TLangDispatcher&) = delete;

    void SetFileName(const QString& path) { m_fileName = path; }
    const QString& FileName() const { return m_fileName; }

    /// Loads the translation file: the language list becomes the file's, and every
    /// attached translator (and every one attached later) gets its section and shows the
    /// active language again, raising its language-changed event. A file that cannot be
    /// read changes nothing. Returns false when the file could not be read or had defects;
    /// LoadProblems() names them (texts of good lines are used either way).
    bool LoadAllFromFile();
    const QStringList& LoadProblems() const { return m_problems; }

    int LanguageCount() const { return static_cast<int>(m_languages.size()); }
    /// Name of language number language (1-based); "" outside the list.
    QString LanguageName(int language) const;
    const QStringList& LanguageNames() const { return m_languages; }

    int ActiveLanguage() const { return m_active; }
    /// Switches every attached translator to language at once, then raises their
    /// language-changed events. A number outside 1..LanguageCount() changes nothing and
    /// returns false.
    bool SetActiveLanguage(int language);

    /// The file's section for a translator, or null (no file loaded, or no such section).
    const TLangSection* FileSection(const QString& name) const;

Q_SIGNALS:
    /// Raised after every translator has shown the new language.
    void LanguageChanged(int language);

private:
    friend class TLangTranslator;
    void Attach(TLangTranslator* translator);
    void Detach(TLangTranslator* translator);
    /// Every translator shows the active language, then each raises its event.
    void ApplyToAll();

    QString m_fileName;
    TLangFile m_file;
    QStringList m_languages;
    int m_active = 1;
    QStringList m_problems;
    QList<QPointer<TLangTranslator>> m_translators;
};
