// The options dialog: loading and storing every option, the language list and switch,
// the enabling rules, its size, and the manual update check.
#include "frontend/settings/frmoptions.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>

#include "frontend/i18n/commondata.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "frontend/update/updatecheck.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Converted once; the dialog loads from this same key and Store reads it back.
const QString ProductKey = QString::fromUtf16(settings::ProductKey);

// Turns a setting's UTF-16 name into the QString that TRegedit takes; it works for any type with a
// name member.
template <typename Value> QString Name(const Value& value) {
    return QString::fromUtf16(value.name);
}

/// Runs action once the modal dialog is up; ShowOptions returns when action closes it.
void WhileShown(TfrmOptions& dialog, const std::function<void()>& action) {
    // Because ShowOptions blocks in the dialog's loop, the action must be queued before it. The
    // timer is a child of the dialog, so it dies with the dialog if it never fires. It polls every
    // 5 ms until the dialog is visible and is the active modal widget, then stops, schedules its
    // own deletion and runs the action exactly once. The action is copied into the lambda, so the
    // caller's std::function may go out of scope.
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&dialog, poll, action] {
        if (dialog.isVisible() && QApplication::activeModalWidget() == &dialog) {
            poll->stop();
            poll->deleteLater();
            action();
        }
    });
    poll->start(5);
}

} // namespace

class FrmOptionsTest : public QObject {
    Q_OBJECT

private:
    std::optional<QTemporaryDir> m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::optional<ScopedEnvironment> m_proxyVariable;
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_data;
    std::vector<TMessageDlgRequest> m_dialogs;
    TMessageDlgAnswerer m_previousAnswerer;

    // Opens the product key under HKEY_CURRENT_USER, the same key MakeOptions passes to the
    // dialog.
    static TRegedit Store() { return TRegedit(ProductKey, HKEY_CURRENT_USER); }

    // Every test builds the dialog this way, so its controls hold the stored values before any
    // check.
    std::unique_ptr<TfrmOptions> MakeOptions() {
        auto dialog = std::make_unique<TfrmOptions>(nullptr);
        dialog->InitOptions(19, ProductKey);
        return dialog;
    }

    /// Every visible caption of the dialog shows whole.
    static void VerifyNoCaptionClipped(TfrmOptions& dialog, const QString& language) {
        // Only visible labels and buttons are checked. A widget narrower than its size hint cuts
        // its caption, and the message names the language, the widget and both widths. The last
        // check requires the layout's minimum height to fit in the dialog.
        for (QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (!widget->isVisible() ||
                !(qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget))) {
                continue;
            }
            QVERIFY2(widget->width() >= widget->sizeHint().width(),
                     qPrintable(language + QStringLiteral(": ") + widget->objectName() +
                                QStringLiteral(" is ") + QString::number(widget->width()) +
                                QStringLiteral(" wide, needs ") +
                                QString::number(widget->sizeHint().width())));
        }
        QVERIFY2(dialog.layout()->minimumSize().height() <= dialog.height(), qPrintable(language));
    }

private Q_SLOTS:
    void init() {
        m_home.emplace();
        QVERIFY(m_home->isValid());
        // HOME is a new temporary folder for each test.
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home->path()).constData());
        // A manual check that does reach the network finds nobody there.
        m_proxyVariable.emplace("http_proxy", "http://127.0.0.1:1");
        m_registry.emplace();
        m_data = std::make_unique<TdmCommonData>();
        m_dialogs.clear();
        // Every message dialog is recorded in m_dialogs and answered OK. The previous answerer is
        // kept so cleanup can restore it.
        m_previousAnswerer = SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_dialogs.push_back(request);
            return mrOk;
        });
    }

    void cleanup() {
        // Update checks are stopped before the recording answerer, which captures this, is
        // replaced.
        StopUpdateChecks();
        SetMessageDlgAnswerer(m_previousAnswerer);
        m_data.reset();
        // The registry connection is closed before the temporary registry it points into is
        // removed.
        RegistryCloseConnection();
        m_registry.reset();
        m_proxyVariable.reset();
        m_homeVariable.reset();
        m_home.reset();
    }

    // An empty registry gives Eject on and every other box off, empty proxy fields and no drives.
    void anEmptyRegistryGivesTheDefaultsAndClosingStoresThem() {
        auto dialog = MakeOptions();
        QVERIFY(!dialog->chAutoPaste->isChecked());
        QVERIFY(!dialog->chProxy->isChecked());
        QCOMPARE(dialog->edAddress->text(), QString());
        QCOMPARE(dialog->edPort->text(), QString());
        QVERIFY(!dialog->chYouTubeShutdown->isChecked());
        QVERIFY(dialog->chEject->isChecked());
        QVERIFY(!dialog->chVerify->isChecked());
        QVERIFY(!dialog->chConvertShutdown->isChecked());
        QVERIFY(!dialog->chCDDBProxy->isChecked());
        QCOMPARE(dialog->cbDrive->count(), 0);

        // The action is queued before ShowOptions, because ShowOptions returns only after the
        // dialog closes.
        WhileShown(*dialog, [&] { dialog->btnOk->click(); });
        dialog->ShowOptions(false);
        TRegedit store = Store();
        // Each read passes a default that differs from the expected value, so a value that was
        // never written fails the comparison. For example, Verify is read with default true and
        // must come back false.
        QCOMPARE(store.ReadInteger(Name(settings::LanguageIndex), -1), 1);
        QCOMPARE(store.ReadBool(Name(settings::EjectAfterBurning), false), true);
        QCOMPARE(store.ReadBool(Name(settings::VerifyAfterBurning), true), false);
        QCOMPARE(store.ReadString(Name(settings::CurrentDrive), QStringLiteral("unset")), QString());
        QCOMPARE(store.ReadString(Name(settings::Password), QStringLiteral("unset")), QString());
    }

    void everyValueIsLoadedAndWrittenBackIncludingTheHiddenPages() {
        {
            TRegedit store = Store();
            store.WriteBool(Name(settings::AutoPaste), true);
            store.WriteBool(Name(settings::Proxy), true);
            store.WriteString(Name(settings::Address), QStringLiteral("proxy.example"));
            store.WriteString(Name(settings::Port), QStringLiteral("3128"));
            store.WriteBool(Name(settings::YouTubeShutdown), true);
            store.WriteBool(Name(settings::EjectAfterBurning), false);
            store.WriteBool(Name(settings::VerifyAfterBurning), true);
            store.WriteBool(Name(settings::ConvertShutdown), true);
            store.WriteBool(Name(settings::CDDBProxy), true);
            store.WriteString(Name(settings::CDDBAddress), QStringLiteral("cddb.example"));
            store.WriteString(Name(settings::CDDBPort), QStringLiteral("8880"));
            // A non-ASCII user name and a password with quotes and a space check that strings come
            // back unchanged.
            store.WriteString(Name(settings::UserName), QStringLiteral("Jürgen"));
            store.WriteString(Name(settings::Password), QStringLiteral("s3cret \"x\""));
            store.WriteString(Name(settings::CurrentDrive), QStringLiteral("E:"));
        }
        auto dialog = MakeOptions();
        QVERIFY(dialog->chAutoPaste->isChecked());
        QVERIFY(dialog->chProxy->isChecked());
        QCOMPARE(dialog->edAddress->text(), QStringLiteral("proxy.example"));
        QCOMPARE(dialog->edPort->text(), QStringLiteral("3128"));
        QVERIFY(dialog->chYouTubeShutdown->isChecked());
        QVERIFY(!dialog->chEject->isChecked());
        QVERIFY(dialog->chVerify->isChecked());
        QVERIFY(dialog->chConvertShutdown->isChecked());
        QVERIFY(dialog->chCDDBProxy->isChecked());
        QCOMPARE(dialog->edGrabberAddress->text(), QStringLiteral("cddb.example"));
        QCOMPARE(dialog->edGrabberPort->text(), QStringLiteral("8880"));
        QCOMPARE(dialog->edGrabberUserName->text(), QStringLiteral("Jürgen"));
        QCOMPARE(dialog->edGrabberPassword->text(), QStringLiteral("s3cret \"x\""));
        // With the proxy box checked, ProxyText joins address and port with a colon.
        QCOMPARE(dialog->ProxyText(), QStringLiteral("proxy.example:3128"));

        // The user changes what the shown page offers; the hidden pages go back as loaded,
        // except the drive, whose list is empty in this program.
        WhileShown(*dialog, [&] {
            dialog->chAutoPaste->click();
            dialog->edAddress->setText(QStringLiteral("other.example"));
            dialog->edPort->setText(QStringLiteral("8080"));
            dialog->chYouTubeShutdown->click();
            dialog->btnOk->click();
        });
        dialog->ShowOptions(false);
        TRegedit store = Store();
        // click() toggles the loaded true values of AutoPaste and YouTubeShutdown to false, and
        // those are stored.
        QCOMPARE(store.ReadBool(Name(settings::AutoPaste), true), false);
        QCOMPARE(store.ReadBool(Name(settings::Proxy), false), true);
        QCOMPARE(store.ReadString(Name(settings::Address), {}), QStringLiteral("other.example"));
        QCOMPARE(store.ReadString(Name(settings::Port), {}), QStringLiteral("8080"));
        QCOMPARE(store.ReadBool(Name(settings::YouTubeShutdown), true), false);
        QCOMPARE(store.ReadBool(Name(settings::EjectAfterBurning), true), false);
        QCOMPARE(store.ReadBool(Name(settings::VerifyAfterBurning), false), true);
        QCOMPARE(store.ReadBool(Name(settings::ConvertShutdown), false), true);
        QCOMPARE(store.ReadBool(Name(settings::CDDBProxy), false), true);
        QCOMPARE(store.ReadString(Name(settings::CDDBAddress), {}), QStringLiteral("cddb.example"));
        QCOMPARE(store.ReadString(Name(settings::CDDBPort), {}), QStringLiteral("8880"));
        QCOMPARE(store.ReadString(Name(settings::UserName), {}), QStringLiteral("Jürgen"));
        QCOMPARE(store.ReadString(Name(settings::Password), {}), QStringLiteral("s3cret \"x\""));
        QCOMPARE(store.ReadString(Name(settings::CurrentDrive), QStringLiteral("unset")), QString());
    }

    // Split Artist starts checked; Skip Converted and Even Loudness start unchecked.
    void theLibraryOptionsStartAsDefaultedAndAreStoredAsDwords() {
        auto dialog = MakeOptions();
        QVERIFY(dialog->chSplitArtist->isChecked());
        QVERIFY(!dialog->chSkipConverted->isChecked());
        QVERIFY(!dialog->chEvenLoudness->isChecked());
        WhileShown(*dialog, [&] {
            dialog->chSplitArtist->click();
            dialog->chEvenLoudness->click();
            dialog->btnOk->click();
        });
        dialog->ShowOptions(false);

        // The raw Win32 calls check the value type as well as the number: each value must be
        // REG_DWORD. data starts as 7, so a query that fills nothing cannot pass as 0 or 1.
        HKEY key = nullptr;
        QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, settings::ProductKey, KEY_READ, &key), ERROR_SUCCESS);
        for (const auto& [value, expected] :
             {std::pair{settings::SplitArtist, 0u}, std::pair{settings::SkipConverted, 0u},
              std::pair{settings::EvenLoudness, 1u}}) {
            DWORD type = 0;
            DWORD data = 7;
            DWORD size = sizeof data;
            QCOMPARE(RegQueryValueExW(key, value.name, &type, &data, &size), ERROR_SUCCESS);
            QCOMPARE(type, static_cast<DWORD>(REG_DWORD));
            QCOMPARE(data, static_cast<DWORD>(expected));
        }
        RegCloseKey(key);

        // Read back as stored, also by a dialog of a later start.
        Store().WriteBool(Name(settings::SkipConverted), true);
        auto later = MakeOptions();
        QVERIFY(!later->chSplitArtist->isChecked());
        QVERIFY(later->chSkipConverted->isChecked());
        QVERIFY(later->chEvenLoudness->isChecked());
    }

    // 0 presses Return, 1 presses Escape and 2 calls close(). Each of them must store the changes.
    void everyWayOfClosingStores_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }

    void everyWayOfClosingStores() {
        QFETCH(int, way);
        auto dialog = MakeOptions();
        WhileShown(*dialog, [&] {
            dialog->chProxy->click();
            dialog->edAddress->setText(QStringLiteral("127.0.0.1"));
            switch (way) {
            case 0:
                QTest::keyClick(dialog.get(), Qt::Key_Return);
                break;
            case 1:
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
                break;
            default:
                dialog->close();
            }
        });
        dialog->ShowOptions(false);
        // Whichever way was used, the dialog is hidden once ShowOptions returns.
        QVERIFY(!dialog->isVisible());
        TRegedit store = Store();
        QCOMPARE(store.ReadBool(Name(settings::Proxy), false), true);
        QCOMPARE(store.ReadString(Name(settings::Address), {}), QStringLiteral("127.0.0.1"));
    }

    // Checked gives address, colon, port, even when both are empty (":" or "host:"). Unchecked
    // gives an empty text whatever the fields hold.
    void theProxyTextFollowsTheBox_data() {
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("text");
        QTest::newRow("on") << true << "127.0.0.1"
                            << "8080"
                            << "127.0.0.1:8080";
        QTest::newRow("off") << false << "127.0.0.1"
                             << "8080"
                             << "";
        QTest::newRow("on, nothing entered") << true << ""
                                             << ""
                                             << ":";
        QTest::newRow("on, no port") << true << "host"
                                     << ""
                                     << "host:";
    }

    void theProxyTextFollowsTheBox() {
        QFETCH(bool, proxy);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, text);
        auto dialog = MakeOptions();
        dialog->chProxy->setChecked(proxy);
        dialog->edAddress->setText(address);
        dialog->edPort->setText(port);
        QCOMPARE(dialog->ProxyText(), text);
    }

    // With both boxes unchecked in an empty registry, every proxy and grabber field starts
    // disabled.
    void theProxyFieldsAreEnabledExactlyWhileTheBoxIsChecked() {
        auto dialog = MakeOptions();
        const QList<QWidget*> proxyFields{dialog->lblAddress, dialog->edAddress, dialog->lblPort,
                                          dialog->edPort};
        const QList<QWidget*> grabberFields{dialog->edGrabberAddress,  dialog->edGrabberPort,
                                            dialog->edGrabberUserName, dialog->edGrabberPassword,
                                            dialog->lblUserName,       dialog->lblPassword};
        for (QWidget* field : proxyFields + grabberFields) {
            QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
        }
        // The dialog is shown so the mouse click, at x = 5 and half the box's height, reaches the
        // check box.
        dialog->show();
        QTest::mouseClick(dialog->chProxy, Qt::LeftButton, {}, QPoint(5, dialog->chProxy->height() / 2));
        QVERIFY(dialog->chProxy->isChecked());
        for (QWidget* field : proxyFields) {
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
        }
        dialog->chProxy->click();
        for (QWidget* field : proxyFields) {
            QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
        }
        // Checking the CDDB proxy box enables the grabber fields, user name and password included.
        dialog->chCDDBProxy->click();
        for (QWidget* field : grabberFields) {
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
        }
        dialog->hide();
    }

    // A stored proxy enables the fields while loading, without any click.
    void aStoredProxyStartsWithItsFieldsEnabled() {
        Store().WriteBool(Name(settings::Proxy), true);
        auto dialog = MakeOptions();
        QVERIFY(dialog->edAddress->isEnabled());
        QVERIFY(dialog->edPort->isEnabled());
    }

    // The index is 1-based over the translation file's 10 languages; 0, 12 and -3 fall back to 1.
    // The combo is 0-based, so a stored 12 gives active language 1 and combo index 0.
    void theStoredLanguageIsActivatedWhenTheFileHasIt_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("active");
        QTest::newRow("German") << 2 << 2;
        QTest::newRow("last of the file") << 10 << 10;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("beyond the file") << 12 << 1;
        QTest::newRow("negative") << -3 << 1;
    }

    void theStoredLanguageIsActivatedWhenTheFileHasIt() {
        QFETCH(int, stored);
        QFETCH(int, active);
        Store().WriteInteger(Name(settings::LanguageIndex), stored);
        auto dialog = MakeOptions();
        const TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
        QCOMPARE(dispatcher.LanguageCount(), 10);
        QCOMPARE(dispatcher.ActiveLanguage(), active);
        QCOMPARE(dialog->cbLang->count(), 10);
        QCOMPARE(dialog->cbLang->itemText(1), QStringLiteral("Deutsch"));
        QCOMPARE(dialog->cbLang->currentIndex(), active - 1);
        // The combo shows up to 12 items, enough for all 10 languages without scrolling.
        QCOMPARE(dialog->cbLang->maxVisibleItems(), 12);
    }

    void changingTheLanguageSwitchesEveryWindowAtOnceAndEscapeKeepsIt() {
        auto dialog = MakeOptions();
        // Another window open at the same time, with a translator of its own.
        TfrmOptions other(nullptr);
        QCOMPARE(dialog->chYouTubeShutdown->text(),
                 QStringLiteral("Turn off computer, if the process was finished successfully"));
        QString titleWhileOpen;
        QString otherWhileOpen;
        WhileShown(*dialog, [&] {
            dialog->cbLang->setFocus();
            // Down in the combo moves from language 1 to language 2 ("Deutsch"). The title and the
            // other window's button are read while the dialog is still open, to show that the
            // switch takes effect at once.
            QTest::keyClick(dialog->cbLang, Qt::Key_Down);
            titleWhileOpen = dialog->windowTitle();
            otherWhileOpen = other.btnUpdate->text();
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        });
        dialog->ShowOptions(false);
        QCOMPARE(titleWhileOpen, QStringLiteral("Optionen"));
        QCOMPARE(otherWhileOpen, QStringLiteral("Nach Aktualisierungen suchen"));
        // Escape closes the dialog, yet language 2 stays active and is stored.
        QCOMPARE(dmCommonData->siLangDispatcher1.ActiveLanguage(), 2);
        QCOMPARE(Store().ReadInteger(Name(settings::LanguageIndex), -1), 2);
        // Texts the code sets follow too, on the shown page and the hidden ones.
        QCOMPARE(dialog->chYouTubeShutdown->text(),
                 QStringLiteral("Computer ausschalten, wenn der Vorgang erfolgreich beendet wurde"));
        QCOMPARE(dialog->chConvertShutdown->text(), dialog->chYouTubeShutdown->text());
        QCOMPARE(dialog->chCDDBProxy->text(), QStringLiteral("Proxyserver verwenden"));
        QCOMPARE(dialog->lblGrabberAddress->text(), QStringLiteral("Adresse:"));
        QCOMPARE(other.chYouTubeShutdown->text(), dialog->chYouTubeShutdown->text());
        QCOMPARE(other.chAutoPaste->text(),
                 QStringLiteral("Adressen automatisch aus der Zwischenablage einfügen"));
    }

    // The engine is stored by name. "yt-dlp" shows index 1. A missing value shows 0 but is still
    // written as "yt-dlp" when index 1 is chosen, and an unknown name shows 0, the built-in
    // engine.
    void theSiteEngineIsStoredByItsName_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("yt-dlp kept") << QStringLiteral("yt-dlp") << 1 << 1 << QStringLiteral("yt-dlp");
        QTest::newRow("yt-dlp to built-in")
            << QStringLiteral("yt-dlp") << 1 << 0 << QStringLiteral("builtin");
        QTest::newRow("absent") << QString() << 0 << 1 << QStringLiteral("yt-dlp");
        QTest::newRow("unknown reads as built-in")
            << QStringLiteral("curl") << 0 << 0 << QStringLiteral("builtin");
    }

    void theSiteEngineIsStoredByItsName() {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(QString, written);
        // A null QString means the row stores nothing, which is different from storing an empty
        // name.
        if (!stored.isNull()) {
            Store().WriteString(Name(settings::SiteEngine), stored);
        }
        auto dialog = MakeOptions();
        QCOMPARE(dialog->cbSiteEngine->currentIndex(), shown);
        QString programLine;
        WhileShown(*dialog, [&] {
            programLine = dialog->lblSiteEngineProgram->text();
            dialog->cbSiteEngine->setCurrentIndex(chosen);
            dialog->btnOk->click();
        });
        dialog->ShowOptions(false);
        QCOMPARE(Store().ReadString(Name(settings::SiteEngine), QString()), written);
        // Index 1 maps to TSiteEngine::Ytdlp and any other index to Builtin.
        QCOMPARE(dialog->SiteEngineChoice(), chosen == 1 ? TSiteEngine::Ytdlp : TSiteEngine::Builtin);
        // This test registers no engine component: the line says so instead of a version.
        QCOMPARE(programLine, QStringLiteral("The yt-dlp engine is not registered"));
    }

    void theProgramLineNamesTheYtdlpTheEngineFinds() {
        // Registers the engine component, so the program line can name the installed yt-dlp.
        QCOMPARE(CallRegistrationEntry(VARNELO_YTDLP_LIBRARY, true), S_OK);
        // The main window initialises COM before it makes the dialog.
        CoInitialize(nullptr);
        auto dialog = MakeOptions();
        QString found;
        WhileShown(*dialog, [&] {
            found = dialog->lblSiteEngineProgram->text();
            VerifyNoCaptionClipped(*dialog, QStringLiteral("English"));
            const QString dir = QStringLiteral(SONVALE_SCREENSHOT_DIR);
            QDir().mkpath(dir);
            dialog->grab().save(dir + QStringLiteral("/options-site-engine.png"));
            dialog->accept();
        });
        dialog->ShowOptions(false);
        // The line must be "yt-dlp", a version starting with four, two and two digits separated by
        // dots, then an absolute path ending in /yt-dlp in parentheses.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^yt-dlp \\d{4}\\.\\d{2}\\.\\d{2}\\S* \\(/\\S+/yt-dlp\\)$"))
                .match(found)
                .hasMatch(),
            qPrintable(found));

        // The same dialog is shown again with PATH pointing nowhere, so the program line is built
        // anew and must report the program as missing.
        const ScopedEnvironment path("PATH", "/nonexistent");
        QString missing;
        WhileShown(*dialog, [&] {
            missing = dialog->lblSiteEngineProgram->text();
            dialog->accept();
        });
        dialog->ShowOptions(false);
        // The dialog is destroyed before CoUninitialize, matching the CoInitialize made before it
        // was created.
        dialog.reset();
        CoUninitialize();
        QCOMPARE(missing, QStringLiteral("yt-dlp is not installed: sudo apt install yt-dlp"));
    }

    void theHeightFollowsTheAutoPasteBoxWithoutAnEmptyBand_data() {
        QTest::addColumn<bool>("hideAutoPaste");
        QTest::newRow("shown") << false;
        QTest::newRow("hidden") << true;
    }

    void theHeightFollowsTheAutoPasteBoxWithoutAnEmptyBand() {
        QFETCH(bool, hideAutoPaste);
        auto dialog = MakeOptions();
        int shownHeight = 0;
        int band = -1;
        int bottomMargin = -1;
        bool autoPasteShown = false;
        bool hiddenPagesShown = true;
        WhileShown(*dialog, [&] {
            shownHeight = dialog->height();
            // From the page's last row (the site engine's program line) to the language heading
            // there is only the separator.
            QWidget* lastRow = dialog->lblSiteEngineProgram;
            // Both positions are mapped into dialog coordinates: the band runs from the bottom of
            // the engine's program line to the top of the language heading. It may be at most
            // three layout spacings plus 4 pixels.
            band = dialog->lblLanguage->mapTo(dialog.get(), QPoint(0, 0)).y() -
                   lastRow->mapTo(dialog.get(), QPoint(0, lastRow->height())).y();
            // This is the gap from the bottom of the OK button to the bottom of the dialog, which
            // may exceed the layout's bottom margin by at most 2 pixels.
            bottomMargin =
                dialog->height() - dialog->btnOk->mapTo(dialog.get(), QPoint(0, dialog->btnOk->height())).y();
            autoPasteShown = dialog->chAutoPaste->isVisible();
            hiddenPagesShown = dialog->chEject->isVisible() || dialog->edGrabberAddress->isVisible() ||
                               dialog->chConvertShutdown->isVisible();
            dialog->accept();
        });
        dialog->ShowOptions(hideAutoPaste);
        QVERIFY2(band <= 3 * dialog->layout()->spacing() + 4, qPrintable(QString::number(band)));
        QVERIFY2(bottomMargin <= dialog->layout()->contentsMargins().bottom() + 2,
                 qPrintable(QString::number(bottomMargin)));
        // The shown height must equal the layout's size hint, whether or not the auto-paste box is
        // hidden.
        QCOMPARE(shownHeight, dialog->layout()->sizeHint().height());
        QCOMPARE(autoPasteShown, !hideAutoPaste);
        QVERIFY(!hiddenPagesShown);
    }

    // Every language is checked twice, once with the auto-paste box shown and once with it hidden.
    // Screenshots are saved, one per language, only while the box is shown.
    void noCaptionIsCutOffInAnyLanguage() {
        auto dialog = MakeOptions();
        TLangDispatcher& dispatcher = dmCommonData->siLangDispatcher1;
        for (const bool hideAutoPaste : {false, true}) {
            for (int language = 1; language <= dispatcher.LanguageCount(); ++language) {
                dispatcher.SetActiveLanguage(language);
                // done proves the action ran and the dialog really opened for this language.
                bool done = false;
                WhileShown(*dialog, [&] {
                    VerifyNoCaptionClipped(*dialog, dispatcher.LanguageName(language));
                    if (!hideAutoPaste) {
                        const QString dir = QStringLiteral(SONVALE_SCREENSHOT_DIR);
                        QDir().mkpath(dir);
                        dialog->grab().save(dir + QStringLiteral("/options-%1.png").arg(language));
                    }
                    done = true;
                    dialog->accept();
                });
                dialog->ShowOptions(hideAutoPaste);
                QVERIFY(done);
                // A failed QVERIFY2 inside the lambda and helper returns only from them, so the
                // loop checks for a failure itself and stops at the first one.
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }
    }

    void checkForUpdatesStartsAnIndependentCheckEachTime() {
        // Checked today, yet a manual check asks again; with the proxy closed each one says
        // the information could not be read, never that nothing is newer.
        const qint32 today = static_cast<qint32>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        Store().WriteInteger(Name(settings::LastUpdateCheck), today);
        auto dialog = MakeOptions();
        bool stillOpen = false;
        WhileShown(*dialog, [&] {
            // Two clicks in a row must start two checks, and QTRY_COMPARE processes events until
            // both messages have been recorded.
            dialog->btnUpdate->click();
            dialog->btnUpdate->click();
            QTRY_COMPARE(m_dialogs.size(), std::size_t{2});
            // Neither check closes the options dialog.
            stillOpen = dialog->isVisible();
            dialog->accept();
        });
        dialog->ShowOptions(false);
        QVERIFY(stillOpen);
        // Waits until the checks have finished after the dialog is closed, before looking at the
        // messages and before cleanup.
        QTRY_VERIFY(!UpdateChecksRunning());
        for (const TMessageDlgRequest& request : m_dialogs) {
            QCOMPARE(request.text, QStringLiteral("The update information could not be read. Please check "
                                                  "your Internet connection and try again later."));
            QCOMPARE(request.type, TMsgDlgType::Information);
        }
    }
};

VARNELO_QT_TEST(FrmOptionsTest)
#include "frmoptions_test.moc"
