// The translation file against the windows: every entry in every language, and every text a
// window shows (captions, tool tips, dialog captions, looked-up strings) present in all of them.
#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "frontend/app/frmmain.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langfile.h"
#include "frontend/i18n/langtranslator.h"
#include "frontend/i18n/messagedlg.h"
#include "frontend/update/updatecheck.h"
#include "platform/registry/registry.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Loads the translation file once and checks it two ways: every entry of every section has text in
// all ten languages, and every key a window's translator shows has text in each language.
// MissingLanguages does the per-key work. It looks in the entry's own section and, for dialog
// captions, also in dmCommonData, then returns a one-line report or nothing. The window tests
// build a real TfrmMain with a temporary home and registry and with message dialogs answered,
// collect the translators it owns plus the common data's, and take everything down again at the
// end. LanguageCount both bounds the per-language loop and is the number of languages the file
// must declare.
constexpr int LanguageCount = 10;
constexpr TLangTable AllTables[] = {TLangTable::Captions, TLangTable::Hints,   TLangTable::Fonts,
                                    TLangTable::Dialogs,  TLangTable::Strings, TLangTable::Charsets};

// "section table key: languages" for every language in which the entry has no text.
QStringList MissingLanguages(const TLangFile& file, const QString& section, TLangTable table,
                             const QString& key, const QString& fallbackSection = {}) {
    const TLangSection* own = file.Section(section);
    const TLangSection* fallback = fallbackSection.isEmpty() ? nullptr : file.Section(fallbackSection);
    QStringList languages;
    for (int language = 1; language <= LanguageCount; ++language) {
        // Languages are numbered from 1 to LanguageCount. A missing section gives nullopt for
        // every language.
        const auto text = own ? own->Text(table, key, language) : std::nullopt;
        const auto shared = fallback ? fallback->Text(table, key, language) : std::nullopt;
        // Empty text counts as missing, and an entry counts as present when either section has it.
        if ((!text || text->isEmpty()) && (!shared || shared->isEmpty())) {
            languages.append(QString::number(language));
        }
    }
    if (languages.isEmpty()) {
        return {};
    }
    // Returns a list of one entry so callers can add it with +=. If only languages 3 and 7 lack
    // text, the line ends in ": 3, 7".
    return {QStringLiteral("[%1] %2 %3: %4")
                .arg(section, LangTableName(table), key, languages.join(QStringLiteral(", ")))};
}

} // namespace

class TranslationCoverageTest final : public QObject {
    Q_OBJECT

private:
    // Loaded once when the test object is built and shared by every test function.
    TLangFile m_file = TLangFile::Load(TranslationFilePath());

private Q_SLOTS:
    void fileHasTenLanguagesAndNoDefects() {
        QVERIFY2(m_file.IsRead(), qPrintable(TranslationFilePath()));
        QCOMPARE(m_file.Languages().size(), LanguageCount);
        QVERIFY2(m_file.Problems().isEmpty(), qPrintable(m_file.Problems().join(u'\n')));
    }

    void everyEntryHasEveryLanguage() {
        QStringList missing;
        for (const QString& section : m_file.SectionNames()) {
            for (const TLangTable table : AllTables) {
                // Covers every key of every table in every section, whether or not a window shows
                // it.
                for (const QString& key : m_file.Section(section)->Keys(table)) {
                    missing += MissingLanguages(m_file, section, table, key);
                }
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
    }

    void everyTextTheWindowsShowIsInEveryLanguage() {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()).constData());
        const ScopedEnvironment proxy("http_proxy", "http://127.0.0.1:1"); // the update check stays here
        // Kept optional only so the registry can be built in place. It is destroyed at the end of
        // the scope, after the registry connection is closed.
        std::optional<TemporaryRegistry> registry(std::in_place);
        QCOMPARE(CallRegistrationEntry(VARNELO_VIDRAKE_LIBRARY, true), S_OK);
        SetMessageDlgAnswerer([](const TMessageDlgRequest&) { return mrOk; });
        auto commonData = std::make_unique<TdmCommonData>();
        QVERIFY(LoadTranslationFile(commonData->siLangDispatcher1, TranslationFilePath(), 1));
        auto window = std::make_unique<TfrmMain>();

        // The main window owns the other windows, and each window its translator.
        QList<TLangTranslator*> translators = window->findChildren<TLangTranslator*>();
        // The common data's translator is not a child of the window, so it is added by hand.
        translators.append(&commonData->siLang_dmCommonData);
        QStringList sections;
        QStringList missing;
        for (const TLangTranslator* translator : translators) {
            sections.append(translator->SectionName());
            // Captions, tool tips and looked-up strings must be found in the translator's own
            // section.
            for (const TLangTable table : {TLangTable::Captions, TLangTable::Hints, TLangTable::Strings}) {
                for (const QString& key : translator->ShownKeys(table)) {
                    missing += MissingLanguages(m_file, translator->SectionName(), table, key);
                }
            }
            // A window may override the shared dialog captions.
            for (const QString& key : translator->ShownKeys(TLangTable::Dialogs)) {
                // Dialog captions are accepted from the window's own section or from dmCommonData.
                missing += MissingLanguages(m_file, translator->SectionName(), TLangTable::Dialogs, key,
                                            QStringLiteral("dmCommonData"));
            }
        }
        // Each of these sections must have shown up, so a translator missing from the search
        // cannot pass unnoticed.
        for (const char* expected :
             {"dmCommonData", "frmMain", "frToolBar", "frmOptions", "frmNameFormat", "frmYouTubePlaylist"}) {
            QVERIFY2(sections.contains(QString::fromLatin1(expected)), expected);
        }
        // Removes repeated reports so that each gap is listed once.
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));

        // Tears down in reverse order of setup: the window first, then the update checks, the
        // dialog answerer, the common data and the registry connection.
        window.reset();
        StopUpdateChecks();
        SetMessageDlgAnswerer({});
        commonData.reset();
        RegistryCloseConnection();
    }

    void buttonsAndToolTipsOfActionsFollowTheLanguage() {
        QTemporaryDir home;
        const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()).constData());
        const ScopedEnvironment proxy("http_proxy", "http://127.0.0.1:1");
        std::optional<TemporaryRegistry> registry(std::in_place);
        QCOMPARE(CallRegistrationEntry(VARNELO_VIDRAKE_LIBRARY, true), S_OK);
        SetMessageDlgAnswerer([](const TMessageDlgRequest&) { return mrOk; });
        auto commonData = std::make_unique<TdmCommonData>();
        QVERIFY(LoadTranslationFile(commonData->siLangDispatcher1, TranslationFilePath(), 1));
        auto window = std::make_unique<TfrmMain>();

        // Language 2 is the one whose texts are German, as the expected strings show.
        QVERIFY(commonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(window->acPaste->text(), QStringLiteral("Einfügen"));
        // A button shows its action's caption, and an action without a tool tip of its own
        // shows its caption as tool tip: neither keeps the English design text.
        QCOMPARE(window->btnPaste->text(), window->acPaste->text());
        QCOMPARE(window->btnNameFormat->text(), window->acNameFormat->text());
        // acPaste has no tool tip of its own here, so its translated caption serves as the tool
        // tip.
        QCOMPARE(window->acPaste->toolTip(), QStringLiteral("Einfügen"));
        QCOMPARE(window->acRemoveAll->toolTip(), QStringLiteral("Alle entfernen"));

        window.reset();
        StopUpdateChecks();
        SetMessageDlgAnswerer({});
        commonData.reset();
        RegistryCloseConnection();
    }
};

VARNELO_QT_TEST(TranslationCoverageTest)
#include "translationcoverage_test.moc"
