// Errors raised in event handlers reach the application's error dialog; the window stays.
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <QVBoxLayout>

#include <stdexcept>

#include "frontend/app/apperror.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/messagedlg.h"
#include "platform/registry/registry.h"
#include "tests/support/qttestmain.h"
#include "tests/support/showntitle.h"

namespace {

/// A small window whose handlers fail the way the program's do.
class TfrmFailing final : public QWidget {
    Q_OBJECT

public:
    // The constructor wires both buttons through Guarded, once with the object and a member
    // function and once with a plain lambda. The tests below click each button and expect the
    // exception it throws to end in the error dialog rather than escaping the slot.
    TfrmFailing() {
        auto* layout = new QVBoxLayout(this);
        btnSave = new QPushButton(QStringLiteral("Save"), this);
        btnSave->setObjectName(QStringLiteral("btnSave"));
        layout->addWidget(btnSave);
        btnLambda = new QPushButton(QStringLiteral("Lambda"), this);
        layout->addWidget(btnLambda);
        connect(btnSave, &QPushButton::clicked, this, Guarded(this, &TfrmFailing::btnSaveClick));
        connect(btnLambda, &QPushButton::clicked, this, Guarded([this] {
                    ++lambdaRuns;
                    throw std::runtime_error("lambda failed");
                }));
    }

    // Counts each run before throwing, so a test can tell that the handler really ran a second
    // time after the first failure.
    void btnSaveClick(bool) {
        ++saveRuns;
        throw RegistryError("Failed to write value \"LastOutputFolder\" in key HKEY_CURRENT_USER\\SOFTWARE\\"
                            "Varnelo\\Sonvale: the database is read-only");
    }

    QPushButton* btnSave;
    QPushButton* btnLambda;
    int saveRuns = 0;
    int lambdaRuns = 0;
    // Switches the F5 handler from throwing a RegistryError, whose text is shown, to throwing a
    // plain int, which carries no text and so gets the generic sentence.
    bool throwAnything = false;

protected:
    // Not wrapped in Guarded. An exception thrown here leaves the override and has to be caught
    // where the application delivers the event;
    // anErrorEscapingAnEventHandlerIsCaughtWhereTheEventIsDelivered checks this.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F5) {
            if (throwAnything) {
                throw 42;
            }
            throw RegistryError("Invalid data type for value \"Preset\"");
        }
        // Keys other than F5 go to the base class, so ordinary key handling is kept.
        QWidget::keyPressEvent(event);
    }
};

} // namespace

class AppErrorTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each dialog request is recorded as its title and text joined by '|', plus its type and
    // buttons. The answer is mrOk, so no modal dialog blocks the test.
    void init() {
        m_shown.clear();
        SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_shown << request.title + u'|' + request.text;
            m_types << request.type;
            m_buttons << request.buttons;
            return mrOk;
        });
    }
    // m_shown is not cleared here because init clears it before the next test.
    void cleanup() {
        SetMessageDlgAnswerer({});
        m_types.clear();
        m_buttons.clear();
    }

    // With no display name set, a box titled "Information" shows exactly that title, with nothing
    // appended.
    void theApplicationIsNamedAndAppendsNothingToWindowTitles() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Sonvale"));
        QVERIFY(!ApplicationDisplayNameSet());
        QWidget box;
        box.setWindowTitle(QStringLiteral("Information"));
        QCOMPARE(ShownTitle(&box), QStringLiteral("Information"));
    }

    void anErrorInAGuardedHandlerIsShownAndTheWindowStays() {
        TfrmFailing window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first click must run the handler once and request exactly one Error dialog, with OK
        // as its only button, while the window stays open.
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
        QCOMPARE(window.saveRuns, 1);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(m_shown[0].startsWith(QStringLiteral("Error|Failed to write value \"LastOutputFolder\"")));
        QCOMPARE(m_types[0], TMsgDlgType::Error);
        QCOMPARE(m_buttons[0], TMsgDlgButtons(mbOK));
        QVERIFY(window.isVisible());
        // The button is not left half-pressed: a second click runs the handler again.
        QVERIFY(!window.btnSave->isDown());
        QTest::mouseClick(window.btnSave, Qt::LeftButton);
        QCOMPARE(window.saveRuns, 2);
        QCOMPARE(m_shown.size(), 2);
    }

    void aGuardedLambdaIsShownToo() {
        TfrmFailing window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // click() emits clicked without any mouse events, so this checks only the Guarded wrapper
        // around the lambda.
        window.btnLambda->click();
        QCOMPARE(window.lambdaRuns, 1);
        QCOMPARE(m_shown, QStringList{QStringLiteral("Error|lambda failed")});
    }

    void anErrorEscapingAnEventHandlerIsCaughtWhereTheEventIsDelivered() {
        TfrmFailing window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The RegistryError leaves keyPressEvent unguarded. It is still shown with its own text,
        // and the window stays visible.
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(m_shown, QStringList{QStringLiteral("Error|Invalid data type for value \"Preset\"")});
        QVERIFY(window.isVisible());
        // An int is not an error object, so the second F5 produces the generic sentence instead of
        // any text.
        window.throwAnything = true;
        QTest::keyClick(&window, Qt::Key_F5);
        QCOMPARE(m_shown.size(), 2);
        QCOMPARE(m_shown[1], QStringLiteral("Error|An unexpected error occurred."));
    }

    void anErrorInATimerHandlerIsShown() {
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this,
                Guarded([] { throw RegistryError("value \"Next\" failed"); }));
        // A zero interval fires on a later turn of the event loop. QTRY_COMPARE keeps processing
        // events until the guarded timeout handler has run and its dialog has been recorded.
        timer.start(0);
        QTRY_COMPARE(m_shown.size(), 1);
        QCOMPARE(m_shown[0], QStringLiteral("Error|value \"Next\" failed"));
    }

    void theDialogTitleFollowsTheActiveLanguage() {
        TdmCommonData data;
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Translate.sib")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The smallest translation file for this check: two languages, and a dialogs "Error" entry
        // that has text only for language 2.
        file.write("[Languages]\n1 = English\n2 = Deutsch\n[dmCommonData]\ndialogs Error\n    2 = Fehler\n");
        file.close();
        data.siLangDispatcher1.SetFileName(file.fileName());
        QVERIFY(data.siLangDispatcher1.LoadAllFromFile());
        // After switching to language 2, the dialog title becomes "Fehler" and the message text
        // "x" is passed through unchanged.
        QVERIFY(data.siLangDispatcher1.SetActiveLanguage(2));
        ShowApplicationError(QStringLiteral("x"));
        QCOMPARE(m_shown, QStringList{QStringLiteral("Fehler|x")});
    }

    // kind chooses what errorTexts throws. Kind 4 throws nothing, so the exception_ptr stays
    // empty.
    void errorTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("registry error") << 0 << QStringLiteral("Invalid data type for value \"Port\"");
        QTest::newRow("standard error") << 1 << QStringLiteral("boom");
        QTest::newRow("error without text") << 2 << QStringLiteral("An unexpected error occurred.");
        QTest::newRow("not an error object") << 3 << QStringLiteral("An unexpected error occurred.");
        QTest::newRow("nothing") << 4 << QStringLiteral("An unexpected error occurred.");
    }

    void errorTexts() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // If nothing is thrown, error stays a null exception_ptr.
        std::exception_ptr error;
        try {
            switch (kind) {
            case 0:
                throw RegistryError("Invalid data type for value \"Port\"");
            case 1:
                throw std::logic_error("boom");
            case 2:
                throw std::runtime_error("");
            case 3:
                throw 3.5;
            default:
                break;
            }
        } catch (...) {
            error = std::current_exception();
        }
        // A RegistryError or standard exception yields its message. An empty message, a
        // non-exception value or a null pointer each fall back to the generic sentence.
        QCOMPARE(ApplicationErrorText(error), text);
    }

private:
    QStringList m_shown;
    QList<TMsgDlgType> m_types;
    QList<TMsgDlgButtons> m_buttons;
};

VARNELO_QT_TEST_WITH_APPLICATION(AppErrorTest, TApplication)

#include "apperror_test.moc"
