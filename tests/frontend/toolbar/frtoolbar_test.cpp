// The maker's toolbar: page addresses in the active language, the programs menu without this
// program, installed programs marked.
#include "frontend/toolbar/frtoolbar.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

#include "frontend/i18n/commondata.h"
#include "frontend/settings/regedit.h"
#include "platform/registry/registry.h"
#include "tests/support/qttestmain.h"
#include "tests/support/temporaryregistry.h"

class FrToolBarTest final : public QObject {
    Q_OBJECT

private:
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_commonData;
    std::unique_ptr<TfrToolBar> m_bar;

private Q_SLOTS:
    // Order matters: the temporary registry exists before anything reads settings, and the
    // translation file is loaded into the dispatcher before the toolbar's language component
    // attaches to it. Product number 19 set here is what later shows up in the help address
    // ("/help/19/") and in the support mail subject "(19)".
    void init() {
        m_registry.emplace();
        m_commonData = std::make_unique<TdmCommonData>();
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
        m_bar = std::make_unique<TfrToolBar>(nullptr);
        m_bar->siLang1->AttachToDispatcher(m_commonData->siLangDispatcher1);
        m_bar->SetProductNumber(19);
    }
    // Tears down in reverse of init: the toolbar before the dispatcher it is attached to, and the
    // registry connection closed before the temporary registry is destroyed.
    void cleanup() {
        m_bar.reset();
        m_commonData.reset();
        RegistryCloseConnection();
        m_registry.reset();
    }

    // Rows hold a language number, a page and the expected address. Languages 1 and 3 use the site
    // root with no language folder, while the others insert one ("de", "fr", "es", and "cn" for
    // language 9). The help page also appends the product number from init.
    void pagesFollowTheActiveLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("address");
        QTest::newRow("home en") << 1 << int(TMakerPage::Home) << "http://www.varnelo.example/";
        QTest::newRow("forum de") << 2 << int(TMakerPage::Forum) << "http://www.varnelo.example/de/forum/";
        QTest::newRow("news ja") << 3 << int(TMakerPage::News) << "http://www.varnelo.example/news/";
        QTest::newRow("newsletter fr")
            << 4 << int(TMakerPage::Newsletter) << "http://www.varnelo.example/fr/newsletter/";
        QTest::newRow("partners es") << 5 << int(TMakerPage::Partners)
                                     << "http://www.varnelo.example/es/partners/";
        QTest::newRow("help zh") << 9 << int(TMakerPage::Help) << "http://www.varnelo.example/cn/help/19/";
    }
    // The page is carried through the table as an int because the column is declared int, and it
    // is cast back to TMakerPage for the call.
    void pagesFollowTheActiveLanguage() {
        QFETCH(int, language);
        QFETCH(int, page);
        QFETCH(QString, address);
        QVERIFY(m_commonData->siLangDispatcher1.SetActiveLanguage(language));
        QCOMPARE(m_bar->PageAddress(static_cast<TMakerPage>(page)), address);
    }

    // Setting the active language on the dispatcher alone changes an existing button caption, with
    // no call on the toolbar. Product addresses take the same folder, e.g. product 7 under
    // language 2 gives ".../de/products/7/".
    void captionsFollowTheLanguage() {
        QCOMPARE(m_bar->btnHome->text(), QStringLiteral("Home"));
        QVERIFY(m_commonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(m_bar->btnHome->text(), QStringLiteral("Startseite"));
        QCOMPARE(m_bar->ProductPageAddress(7), QStringLiteral("http://www.varnelo.example/de/products/7/"));
    }

    // Before any registry writes, the menu is non-empty, has nothing checked, and lacks the name
    // that supportMailNamesTheProgram sets as display name. After one key with a "Version" value
    // and one without are written, only the entry for the first is checked.
    void programsMenuLeavesThisProgramOutAndMarksInstalledOnes() {
        QStringList names;
        for (const QAction* entry : m_bar->pmPrograms->actions()) {
            names << entry->text();
            QVERIFY(!entry->isChecked());
        }
        QVERIFY(!names.isEmpty());
        QVERIFY(!names.contains(QStringLiteral("Sonvale")));
        TRegedit(QStringLiteral("SOFTWARE\\Varnelo\\Ardelune"), HKEY_CURRENT_USER)
            .WriteString(QStringLiteral("Version"), QStringLiteral("1.0"));
        // A key without the installer's value is not an installation (the update check writes such keys).
        TRegedit(QStringLiteral("SOFTWARE\\Varnelo\\Quillane\\Links"), HKEY_CURRENT_USER)
            .WriteString(QStringLiteral("Other"), QStringLiteral("x"));
        // The checked states are compared only after this explicit call, which follows the
        // registry writes.
        m_bar->RefreshInstalledPrograms();
        for (const QAction* entry : m_bar->pmPrograms->actions()) {
            QCOMPARE(entry->isChecked(), entry->text() == QStringLiteral("Ardelune"));
        }
    }

    // The display name and the product number form the mail subject, percent-encoded, so the space
    // and the parentheses around 19 become %20, %28 and %29.
    void supportMailNamesTheProgram() {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Sonvale"));
        QCOMPARE(m_bar->SupportMailAddress(),
                 QStringLiteral("mailto:support@varnelo.example?subject=Sonvale%20%2819%29"));
    }
};

VARNELO_QT_TEST(FrToolBarTest)
#include "frtoolbar_test.moc"
