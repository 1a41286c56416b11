// The language dispatcher: language list, active language, translation file.
#include "frontend/i18n/langdispatcher.h"

#include "frontend/i18n/langtranslator.h"

TLangDispatcher::TLangDispatcher(QObject* parent)
    : QObject(parent), m_languages{QStringLiteral("Language N1")} {}

TLangDispatcher::~TLangDispatcher() {
    // Each translator still alive loses its link to this dispatcher. QPointer gives null for those
    // already destroyed.
    for (const QPointer<TLangTranslator>& translator : std::as_const(m_translators)) {
        if (translator) {
            translator->m_dispatcher = nullptr;
        }
    }
}

bool TLangDispatcher::LoadAllFromFile() {
    if (m_fileName.isEmpty()) {
        m_problems = QStringList{QStringLiteral("no translation file name was given")};
        return false;
    }
    TLangFile file = TLangFile::Load(m_fileName);
    m_problems = file.Problems();
    // An unreadable file leaves the loaded file, the language list and the active language as they
    // were; only the problem list is replaced.
    if (!file.IsRead()) {
        return false;
    }
    m_file = std::move(file);
    // A file that lists no languages keeps the current list.
    if (!m_file.Languages().isEmpty()) {
        m_languages = m_file.Languages();
    }
    // An active number beyond the new list falls back to 1: active 4 with a three-language file
    // becomes 1.
    if (m_active > LanguageCount()) {
        m_active = 1;
    }
    ApplyToAll();
    // The texts are applied even when there are problems; the result is true only when there are
    // none.
    return m_problems.isEmpty();
}

QString TLangDispatcher::LanguageName(int language) const {
    return language >= 1 && language <= LanguageCount() ? m_languages[language - 1] : QString();
}

bool TLangDispatcher::SetActiveLanguage(int language) {
    if (language < 1 || language > LanguageCount()) {
        return false;
    }
    // Choosing the active language again returns true without applying texts or raising events.
    if (language != m_active) {
        m_active = language;
        ApplyToAll();
    }
    return true;
}

const TLangSection* TLangDispatcher::FileSection(const QString& name) const {
    return m_file.Section(name);
}

void TLangDispatcher::Attach(TLangTranslator* translator) {
    // A translator attached twice is still listed once, so it is not applied twice.
    if (!m_translators.contains(translator)) {
        m_translators.append(translator);
    }
}

void TLangDispatcher::Detach(TLangTranslator* translator) {
    m_translators.removeAll(translator);
}

void TLangDispatcher::ApplyToAll() {
    // A handler may create or destroy windows; work on a copy and skip the gone.
    const QList<QPointer<TLangTranslator>> translators = m_translators;
    for (const QPointer<TLangTranslator>& translator : translators) {
        if (translator) {
            translator->ApplyLanguage();
        }
    }
    // Every translator shows the new language before any event is raised, so a handler finds every
    // window already switched.
    for (const QPointer<TLangTranslator>& translator : translators) {
        if (translator) {
            Q_EMIT translator->ChangeLanguage();
        }
    }
    Q_EMIT LanguageChanged(m_active);
}
