// The solutions-page question: answers, the page opened, and the kinds asked nothing.
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <QUrl>

#include <memory>

#include "frontend/i18n/commondata.h"
#include "frontend/i18n/messagedlg.h"
#include "frontend/shell/shellopen.h"
#include "frontend/shell/solutionspage.h"
#include "tests/support/qttestmain.h"

/// Stands in for the browser: records the addresses the shell was asked to open.
class UrlRecorder final : public QObject {
    Q_OBJECT

public:
    // Addresses in the order the shell was asked to open them.
    QList<QUrl> opened;

public Q_SLOTS:
    // The slot name must match the "Open" string given to QDesktopServices::setUrlHandler, which
    // calls the slot by name with the address.
    void Open(const QUrl& url) { opened << url; }
};

class SolutionsPageTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function. It makes fresh common data and routes http, https and file
    // addresses to the recorder, so no real browser or file manager opens.
    void init() {
        m_data = std::make_unique<TdmCommonData>();
        for (const QString& scheme :
             {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")}) {
            QDesktopServices::setUrlHandler(scheme, &m_browser, "Open");
        }
        m_browser.opened.clear();
        m_asked = 0;
    }

    // Runs after each test function, undoing init and removing any dialog answerer a test
    // installed.
    void cleanup() {
        for (const QString& scheme :
             {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        SetMessageDlgAnswerer({});
        m_data.reset();
    }

    // Kinds 0 to 2 ask. Yes opens the page and goes on, No goes on without opening, and Cancel or
    // a closed box (mrNone) stops. Kinds 3 and 5 ask nothing and go on even when the answer would
    // be Cancel.
    void answersDecideWhetherToGoOn_data() {
        QTest::addColumn<uint>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("opened");
        const QString page =
            QStringLiteral("http://www.varnelo.example/guides/faq/YouTube-software-solutions.htm");
        QTest::newRow("kind 0, Yes opens the page") << 0u << int(mrYes) << true << 1 << page;
        QTest::newRow("kind 1, No goes on") << 1u << int(mrNo) << true << 1 << QString();
        QTest::newRow("kind 2, Cancel stops") << 2u << int(mrCancel) << false << 1 << QString();
        QTest::newRow("kind 2, closing the box stops") << 2u << int(mrNone) << false << 1 << QString();
        QTest::newRow("kind 3 asks nothing") << 3u << int(mrCancel) << true << 0 << QString();
        QTest::newRow("kind 5 asks nothing") << 5u << int(mrCancel) << true << 0 << QString();
    }

    void answersDecideWhetherToGoOn() {
        QFETCH(uint, kind);
        QFETCH(int, answer);
        QFETCH(bool, goOn);
        QFETCH(int, asked);
        QFETCH(QString, opened);
        TMessageDlgRequest seen{};
        // Stands in for the message box: it counts the questions, keeps a copy of the request
        // without its dialog pointer, and returns the row's answer.
        SetMessageDlgAnswerer([&](const TMessageDlgRequest& request) {
            ++m_asked;
            seen = request;
            seen.dialog = nullptr;
            return static_cast<TModalResult>(answer);
        });
        // The text given here must reach the box unchanged.
        QCOMPARE(OfferSolutionsPage(kind, QStringLiteral("addr\n\nsite text\n\nsolutions?")), goOn);
        QCOMPARE(m_asked, asked);
        if (asked) {
            QCOMPARE(seen.type, TMsgDlgType::Confirmation);
            QCOMPARE(seen.buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
            QCOMPARE(seen.text, QStringLiteral("addr\n\nsite text\n\nsolutions?"));
        }
        QCOMPARE(m_browser.opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty()) {
            QCOMPARE(m_browser.opened[0].toString(), opened);
        }
    }

    // Loads a three-language file. As active language, 2 opens the de folder page, and 3 opens the
    // page without a language folder.
    void yesOpensThePageOfTheActiveLanguage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Translate.sib"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Languages]\n1 = English\n2 = Deutsch\n3 = Japanese\n");
        file.close();
        m_data->siLangDispatcher1.SetFileName(path);
        QVERIFY(m_data->siLangDispatcher1.LoadAllFromFile());
        SetMessageDlgAnswerer([](const TMessageDlgRequest&) { return mrYes; });

        QVERIFY(m_data->siLangDispatcher1.SetActiveLanguage(2));
        QVERIFY(OfferSolutionsPage(0, QStringLiteral("?")));
        QVERIFY(m_data->siLangDispatcher1.SetActiveLanguage(3));
        QVERIFY(OfferSolutionsPage(0, QStringLiteral("?")));
        QCOMPARE(m_browser.opened.size(), 2);
        QCOMPARE(m_browser.opened[0].toString(),
                 QStringLiteral("http://www.varnelo.example/de/guides/faq/YouTube-software-solutions.htm"));
        QCOMPARE(m_browser.opened[1].toString(),
                 QStringLiteral("http://www.varnelo.example/guides/faq/YouTube-software-solutions.htm"));
    }

    // A folder is opened as its file address; an empty path opens nothing.
    void openInShellHandsFoldersToTheFileManager() {
        QTemporaryDir dir;
        OpenInShell(dir.path());
        OpenInShell(QString());
        QCOMPARE(m_browser.opened.size(), 1);
        QCOMPARE(m_browser.opened[0], QUrl::fromLocalFile(dir.path()));
    }

private:
    std::unique_ptr<TdmCommonData> m_data;
    UrlRecorder m_browser;
    int m_asked = 0;
};

VARNELO_QT_TEST(SolutionsPageTest)
#include "solutionspage_test.moc"
