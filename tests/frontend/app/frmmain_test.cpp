// The main window's start-up and shut-down, its controls and actions, its stored settings,
// the folder button, the preset list and its start-up messages, each on a temporary home
// folder and registry with the components registered there.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <optional>

#include "frontend/app/frmmain.h"
#include "frontend/app/jobintake.h"
#include "frontend/app/windowmessages.h"
#include "frontend/conversion/frmmp3tags.h"
#include "frontend/conversion/frmnameformat.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/i18n/commondata.h"
#include "frontend/i18n/langdispatcher.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/addressanalysis.h"
#include "frontend/settings/frmoptions.h"
#include "frontend/settings/regedit.h"
#include "frontend/shell/folderbrowser.h"
#include "frontend/toolbar/frtoolbar.h"
#include "frontend/update/updatecheck.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulator.h"
#include "tests/support/temporaryregistry.h"

namespace {

// The key all of the window's stored settings live under; Store() opens it in HKEY_CURRENT_USER.
const QString ProductKey = QStringLiteral("SOFTWARE\\Varnelo\\Sonvale");

/// The job intake the job list will attach: here it only records what reaches it.
class TRecordingIntake final : public TJobIntake {
public:
    void HandleClipboardChange() override { ++clipboardChanges; }
    void HandleDroppedFiles(const QStringList& paths) override { dropped << paths; }
    // Records each call and its arguments. When a window is given and autoStart is set, it also
    // sets the analysis's autoStartDownload flag, as a command line carrying the start word would.
    void ProcessCommandLine(const QStringList& arguments) override {
        ++commandLines;
        lastArguments = arguments;
        if (window && autoStart) {
            window->analysis->autoStartDownload = true;
        }
    }

    // Only the auto-start test sets these two fields.
    TfrmMain* window = nullptr;
    bool autoStart = false;

    int clipboardChanges = 0;
    int commandLines = 0;
    QStringList dropped;
    QStringList lastArguments;
};

/// The visible buttons and labels of window whose caption needs more room than they have.
QStringList ClippedCaptions(QWidget* window) {
    // A button counts as clipped when it is visible, has text, and is narrower than its size hint.
    QStringList clipped;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && !button->text().isEmpty() &&
            button->width() < button->sizeHint().width()) {
            clipped << button->objectName() + QStringLiteral(" \"") + button->text() + u'"';
        }
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A word-wrapped label needs at least the height heightForWidth gives for its width. Any
        // other label needs at least its size hint's width.
        const bool fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                            : label->width() >= label->sizeHint().width();
        if (label->isVisible() && !label->text().isEmpty() && !fits) {
            clipped << label->objectName() + QStringLiteral(" \"") + label->text() + u'"';
        }
    }
    return clipped;
}

/// The lines a word-wrapped label shows its text in, broken as Qt breaks them.
QStringList WrappedLines(const QLabel* label) {
    // Gives each line the label's contents width, so the layout breaks where the label would.
    // trimmed() removes the spaces left at each break.
    const QString text = label->text();
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// One requested dialog, with its type and text.
struct TShownMessage {
    TMsgDlgType type;
    QString text;
};

} // namespace

class FrmMainTest final : public QObject {
    Q_OBJECT

private:
    // Held in optionals so init can create them for each test and cleanup can destroy them in a
    // chosen order.
    std::optional<QTemporaryDir> m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::optional<ScopedEnvironment> m_configVariable;
    std::optional<ScopedEnvironment> m_proxyVariable;
    std::optional<ScopedEnvironment> m_noProxyVariable;
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_commonData;
    QList<TShownMessage> m_messages;
    QList<TFolderBrowseRequest> m_browsed;
    // What the folder-browser answerer returns. Empty stands for a cancelled dialog; init resets
    // it.
    std::optional<QString> m_folderAnswer;

    // Holds a registry database in which the components were registered once, in initTestCase.
    std::optional<QTemporaryDir> m_registeredTemplate;

    QString TemplateDatabase() const { return m_registeredTemplate->filePath(QStringLiteral("registry.db")); }

    /// The test's registry becomes a copy of one in which both components were registered
    /// once for all tests.
    void RegisterComponents() {
        // QFile::copy does not overwrite an existing file, so this must run before anything
        // creates the test registry's database file.
        QVERIFY(QFile::copy(TemplateDatabase(), QString::fromStdString(m_registry->Database())));
    }
    void RegisterVideoComponentOnly() {
        // Only the video component is registered, so the converter's class stays unregistered.
        QCOMPARE(CallRegistrationEntry(VARNELO_VIDRAKE_LIBRARY, true), S_OK);
    }

    /// A main window as the program makes it, shown, after its start-up step.
    std::unique_ptr<TfrmMain> StartMainWindow() {
        auto window = std::make_unique<TfrmMain>();
        window->show();
        // QTRY_VERIFY returns without a value when it fails, so it runs inside a lambda; the
        // function itself returns a unique_ptr.
        [&] { QTRY_VERIFY(!window->tmShow->isActive()); }();
        return window;
    }

    QString DefaultFolder() const {
        // The folder a first start creates and shows: a Documents subfolder of the temporary home,
        // named after the application.
        return m_home->path() + QStringLiteral("/Documents/Varnelo/") + QCoreApplication::applicationName();
    }

    // Opens a new TRegedit on the product key on every call.
    TRegedit Store() const { return TRegedit(ProductKey, HKEY_CURRENT_USER); }

private Q_SLOTS:
    void initTestCase() {
        m_registeredTemplate.emplace();
        QVERIFY(m_registeredTemplate->isValid());
        {
            // Points the registrations at the template file, and only inside this block.
            const ScopedEnvironment registry("VARNELO_REGISTRY",
                                             QFile::encodeName(TemplateDatabase()).constData());
            QCOMPARE(CallRegistrationEntry(VARNELO_VIDRAKE_LIBRARY, true), S_OK);
            QCOMPARE(CallRegistrationEntry(VARNELO_KALVEX_LIBRARY, true), S_OK);
            // Closing the connection folds the write-ahead log into the file that is copied.
            RegistryCloseConnection();
        }
        // Since no write-ahead log is left, copying the database file alone carries every
        // registration.
        QVERIFY(!QFile::exists(TemplateDatabase() + QStringLiteral("-wal")));
    }

    void init() {
        m_home.emplace();
        QVERIFY(m_home->isValid());
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home->path()).constData());
        m_configVariable.emplace("XDG_CONFIG_HOME", nullptr);
        // The update check at start-up goes through a proxy where nobody answers, so it never
        // leaves this machine.
        m_proxyVariable.emplace("http_proxy", "http://127.0.0.1:1");
        // no_proxy is given nullptr, so no host escapes the dead proxy.
        m_noProxyVariable.emplace("no_proxy", nullptr);
        m_registry.emplace();
        m_commonData = std::make_unique<TdmCommonData>();
        m_messages.clear();
        m_browsed.clear();
        m_folderAnswer.reset();
        // Every message is recorded with its type and answered OK.
        SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_messages.append({request.type, request.text});
            return mrOk;
        });
        // Records each browse request and answers with m_folderAnswer.
        SetFolderBrowserAnswerer([this](const TFolderBrowseRequest& request) {
            m_browsed.append(request);
            return m_folderAnswer;
        });
    }

    void cleanup() {
        StopUpdateChecks();
        SetMessageDlgAnswerer({});
        SetFolderBrowserAnswerer({});
        m_commonData.reset();
        // The registry connection is closed before the temporary registry is removed. The
        // environment variables are reset before the home folder they point at is removed.
        RegistryCloseConnection();
        m_registry.reset();
        m_noProxyVariable.reset();
        m_proxyVariable.reset();
        m_configVariable.reset();
        m_homeVariable.reset();
        m_home.reset();
    }

    void firstStartShowsHelpDefaultFolderAndSecondPreset() {
        RegisterComponents();
        auto window = StartMainWindow();
        QVERIFY(window->shHelp->isVisible());
        QVERIFY(window->pnlHelp->isVisible());
        QCOMPARE(window->edOutputFolder->text(), DefaultFolder());
        QVERIFY(QFileInfo(DefaultFolder()).isDir());
        QCOMPARE(window->edOutputFolder->toolTip(), DefaultFolder());
        // Five presets are listed, and a first start selects the second one, index 1.
        QCOMPARE(window->cbPresets->count(), 5);
        QCOMPARE(window->cbPresets->currentIndex(), 1);
        // The title begins with the display name followed by a space.
        QVERIFY(window->windowTitle().startsWith(QGuiApplication::applicationDisplayName() + u' '));
        QCOMPARE(window->size(), QSize(644, 455));
        QVERIFY(m_messages.isEmpty());
    }

    void closingStoresFirstPresetAndFolder() {
        RegisterComponents();
        {
            auto window = StartMainWindow();
            // Preset 3 is chosen before closing, so the stored value can be told apart from the
            // first-start default of 1.
            window->cbPresets->setCurrentIndex(3);
            window->close();
        }
        TRegedit store = Store();
        // The default passed in is true, so reading false proves that closing wrote First.
        QCOMPARE(store.ReadBool(QStringLiteral("First"), true), false);
        // -5 is no preset index, so the comparison shows a value was actually stored.
        QCOMPARE(store.ReadInteger(QStringLiteral("Preset"), -5), 3);
        QCOMPARE(store.ReadString(QStringLiteral("LastOutputFolder"), QString()), DefaultFolder());

        auto again = StartMainWindow();
        // The stored First=false keeps the help hidden on the second start, and the stored preset
        // is selected again.
        QVERIFY(!again->shHelp->isVisible());
        QCOMPARE(again->cbPresets->currentIndex(), 3);
    }

    void missingStoredFolderShowsDefaultAndKeepsStoredValue() {
        RegisterComponents();
        const QString gone = m_home->path() + QStringLiteral("/deleted/music");
        Store().WriteString(QStringLiteral("LastOutputFolder"), gone);
        auto window = StartMainWindow();
        // A stored folder that no longer exists shows the default folder but stays unchanged in
        // the store.
        QCOMPARE(window->edOutputFolder->text(), DefaultFolder());
        QCOMPARE(Store().ReadString(QStringLiteral("LastOutputFolder"), QString()), gone);

        // Closing with a folder that does not exist leaves the stored one in place.
        window->edOutputFolder->setText(m_home->path() + QStringLiteral("/not/there"));
        window->close();
        QCOMPARE(Store().ReadString(QStringLiteral("LastOutputFolder"), QString()), gone);
    }

    void storedExistingFolderIsShownWithoutTrailingSlash() {
        RegisterComponents();
        const QString music = m_home->path() + QStringLiteral("/Music");
        QVERIFY(QDir().mkpath(music));
        // Stored with a trailing slash; the field shows the folder without it.
        Store().WriteString(QStringLiteral("LastOutputFolder"), music + u'/');
        auto window = StartMainWindow();
        QCOMPARE(window->edOutputFolder->text(), music);
    }

    void folderButtonStartsAtStoredFolderWhenFieldIsInvalid() {
        RegisterComponents();
        const QString stored = m_home->path() + QStringLiteral("/stored");
        const QString chosen = m_home->path() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkpath(stored));
        QVERIFY(QDir().mkpath(chosen));
        Store().WriteString(QStringLiteral("LastOutputFolder"), stored);
        auto window = StartMainWindow();
        // With invalid text in the field, the browser starts at the stored folder. Its caption is
        // the folder label's text.
        window->edOutputFolder->setText(QStringLiteral("no such folder"));
        m_folderAnswer = chosen;
        window->btnOutput->click();
        QCOMPARE(m_browsed.size(), 1);
        QCOMPARE(m_browsed[0].startFolder, stored);
        QCOMPARE(m_browsed[0].caption, window->lblOutputFolder->text());
        QCOMPARE(window->edOutputFolder->text(), chosen);
        // Stored at once, before the window closes.
        QCOMPARE(Store().ReadString(QStringLiteral("LastOutputFolder"), QString()), chosen);
    }

    void folderButtonStartsAtFieldAndCancelChangesNothing() {
        RegisterComponents();
        auto window = StartMainWindow();
        const QString field = window->edOutputFolder->text();
        window->btnOutput->click();
        QCOMPARE(m_browsed.size(), 1);
        QCOMPARE(m_browsed[0].startFolder, field);
        QCOMPARE(window->edOutputFolder->text(), field);
        QCOMPARE(Store().ReadString(QStringLiteral("LastOutputFolder"), QStringLiteral("<none>")),
                 QStringLiteral("<none>"));
    }

    void actionsHaveTheirCaptionsShortcutsAndStates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        const QKeySequence none;
        // Captions are those of language 1. acSelectAll has no caption, and acURLParsingCancel
        // starts hidden and disabled.
        QTest::newRow("acPaste") << "acPaste"
                                 << "Paste" << QKeySequence(Qt::CTRL | Qt::Key_V) << true << true;
        QTest::newRow("acPasteAndDownload") << "acPasteAndDownload"
                                            << "Paste and Download" << none << true << true;
        QTest::newRow("acRemove") << "acRemove"
                                  << "Remove" << QKeySequence(Qt::Key_Delete) << false << true;
        QTest::newRow("acRemoveAll") << "acRemoveAll"
                                     << "Remove All" << none << false << true;
        QTest::newRow("acSelectAll") << "acSelectAll"
                                     << "" << QKeySequence(Qt::CTRL | Qt::Key_A) << false << true;
        QTest::newRow("acCopyTitle") << "acCopyTitle"
                                     << "Copy Title" << QKeySequence(Qt::CTRL | Qt::Key_C) << false << true;
        QTest::newRow("acCopyURL") << "acCopyURL"
                                   << "Copy URL" << none << false << true;
        QTest::newRow("acOpenURL") << "acOpenURL"
                                   << "Open URL in Browser..." << none << false << true;
        QTest::newRow("acEditPlaylist") << "acEditPlaylist"
                                        << "Videos..." << none << false << true;
        QTest::newRow("acTags") << "acTags"
                                << "Tags..." << none << false << true;
        QTest::newRow("acSaveList") << "acSaveList"
                                    << "Save list..." << QKeySequence(Qt::CTRL | Qt::Key_S) << false << true;
        QTest::newRow("acLoadList") << "acLoadList"
                                    << "Load list..." << QKeySequence(Qt::CTRL | Qt::Key_L) << true << true;
        QTest::newRow("acNameFormat") << "acNameFormat"
                                      << "Output name..." << none << true << true;
        QTest::newRow("acURLParsingCancel") << "acURLParsingCancel"
                                            << "Cancel" << QKeySequence(Qt::Key_Escape) << false << false;
    }
    void actionsHaveTheirCaptionsShortcutsAndStates() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        RegisterComponents();
        // Language 1 is loaded so the captions are compared in English. The window is never shown,
        // so these are its states straight after construction.
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
        TfrmMain window;
        auto* action = window.findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->isVisible(), visible);
    }

    void buttonsFollowTheirActions() {
        RegisterComponents();
        TfrmMain window;
        window.show();
        QCOMPARE(window.btnPaste->text(), window.acPaste->text());
        QVERIFY(window.btnPaste->isEnabled());
        // Button1 follows acRemove and is disabled while acRemove is disabled.
        QVERIFY(!window.Button1->isEnabled());
        QVERIFY(!window.btnCancel->isVisible());
        // Enabling and showing the cancel action makes btnCancel visible and enabled as well.
        window.acURLParsingCancel->setEnabled(true);
        window.acURLParsingCancel->setVisible(true);
        QVERIFY(window.btnCancel->isVisible());
        QVERIFY(window.btnCancel->isEnabled());
        int removals = 0;
        connect(window.acRemove, &QAction::triggered, this, [&] { ++removals; });
        window.acRemove->setEnabled(true);
        // Clicking Button1 triggers acRemove exactly once.
        window.Button1->click();
        QCOMPARE(removals, 1);
    }

    void popupMenuListsActionsInOrder() {
        RegisterComponents();
        TfrmMain window;
        QStringList entries;
        for (const QAction* entry : window.pmFiles->actions()) {
            // Separators appear as "-", so the comparison checks the grouping as well as the
            // order.
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
        }
        QCOMPARE(entries, (QStringList{"acPaste", "acPasteAndDownload", "-", "acCopyTitle", "acCopyURL",
                                       "acOpenURL", "-", "acRemove", "acRemoveAll", "-", "acTags", "-",
                                       "acSaveList", "acLoadList"}));
    }

    void timersAndListAreSetUpAsDesigned() {
        RegisterComponents();
        TfrmMain window;
        QCOMPARE(window.tmShow->interval(), 50);
        QVERIFY(!window.tmShow->isActive());
        QCOMPARE(window.Timer1->interval(), 1000);
        QVERIFY(!window.Timer1->isActive());
        QCOMPARE(window.tmBatch->interval(), 50);
        QVERIFY(!window.tmBatch->isActive());
        QCOMPARE(window.lvFiles->columnCount(), 3);
        QVERIFY(window.lvFiles->isHeaderHidden());
        QCOMPARE(window.lvFiles->columnWidth(0), 380);
        QCOMPARE(window.lvFiles->columnWidth(1), 120);
        QCOMPARE(window.lvFiles->columnWidth(2), 80);
        QCOMPARE(window.lvFiles->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(window.cbPresets->maxVisibleItems(), 15);
        // The window's id is the one registered for the message name.
        QCOMPARE(window.installedMessage, RegisterWindowMessage(QStringLiteral("VRNAPPINSTALLED")));
        // Constructing the window sets the frmMain global to it.
        QCOMPARE(frmMain, &window);
    }

    void startUpHandsCommandLineToTheIntakeOnce() {
        RegisterComponents();
        TRecordingIntake intake;
        TfrmMain window;
        window.SetJobIntake(&intake);
        window.show();
        QTRY_COMPARE(intake.commandLines, 1);
        // The intake receives the arguments after the program name.
        QCOMPARE(intake.lastArguments, QCoreApplication::arguments().mid(1));
        window.hide();
        window.show();
        // Hiding and showing again must not hand the command line over a second time; 120 ms gives
        // a repeat the chance to happen.
        QTest::qWait(120);
        QCOMPARE(intake.commandLines, 1);
    }

    void clipboardChangesReachTheIntakeUntilTheWindowGoes() {
        RegisterComponents();
        TRecordingIntake intake;
        {
            TfrmMain window;
            window.SetJobIntake(&intake);
            QGuiApplication::clipboard()->setText(
                QStringLiteral("http://www.youtube.com/watch?v=vidOk000001"));
            // Clipboard changes reach the intake while the window exists.
            QTRY_VERIFY(intake.clipboardChanges >= 1);
        }
        const int seen = intake.clipboardChanges;
        QGuiApplication::clipboard()->setText(QStringLiteral("after"));
        QTest::qWait(50);
        // After the window is destroyed, a further change must not reach the intake.
        QCOMPARE(intake.clipboardChanges, seen);
    }

    void autoStartFromTheCommandLineStartsTheRunInsteadOfPasting() {
        RegisterComponents();
        TRecordingIntake intake;
        TfrmMain window;
        intake.window = &window;
        // During start-up the intake sets autoStartDownload. So Convert is clicked once and
        // nothing is pasted, even though auto-paste is on.
        intake.autoStart = true;
        window.SetJobIntake(&intake);
        window.frmOptions->chAutoPaste->setChecked(true);
        int runs = 0;
        int pastes = 0;
        connect(window.btnConvert, &QPushButton::clicked, this, [&] { ++runs; });
        connect(window.acPaste, &QAction::triggered, this, [&] { ++pastes; });
        window.show();
        QTRY_COMPARE(runs, 1);
        QCOMPARE(pastes, 0);
    }

    void droppedFilesReachTheIntake() {
        RegisterComponents();
        TRecordingIntake intake;
        TfrmMain window;
        window.SetJobIntake(&intake);
        QVERIFY(window.acceptDrops());
        QMimeData data;
        // Only the two local files reach the intake, in their order; the http address is left out.
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/music/a.list")),
                      QUrl(QStringLiteral("http://x/y")),
                      QUrl::fromLocalFile(QStringLiteral("/music/b.txt"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        // The drag must be accepted, or no drop would follow.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        QCOMPARE(intake.dropped, (QStringList{"/music/a.list", "/music/b.txt"}));
    }

    void switchingAutoPasteOnInTheOptionsPastesAtOnce() {
        RegisterComponents();
        auto window = StartMainWindow();
        int pastes = 0;
        connect(window->acPaste, &QAction::triggered, this, [&] { ++pastes; });
        // Not an address: the automatic paste says nothing about it.
        QGuiApplication::clipboard()->setText(QStringLiteral("no address"));
        m_messages.clear();
        // The options dialog is modal. This runs inside its event loop, switches auto-paste on,
        // and accepts, so the click below returns after exactly one paste.
        QTimer::singleShot(0, this, [&] {
            window->frmOptions->chAutoPaste->setChecked(true);
            window->frmOptions->accept();
        });
        window->btnOptions->click();
        QCOMPARE(pastes, 1);
        QVERIFY(m_messages.isEmpty());
        // The quiet flag used for the automatic paste is cleared again afterwards.
        QVERIFY(!window->analysis->quietAnalysis);
        // Closing the options again with auto-paste still on pastes nothing more.
        QTimer::singleShot(0, this, [&] { window->frmOptions->accept(); });
        window->btnOptions->click();
        QCOMPARE(pastes, 1);
        // Nor does switching it off.
        QTimer::singleShot(0, this, [&] {
            window->frmOptions->chAutoPaste->setChecked(false);
            window->frmOptions->accept();
        });
        window->btnOptions->click();
        QCOMPARE(pastes, 1);
    }

    void autoPasteOptionPastesQuietlyAtStart() {
        RegisterComponents();
        TfrmMain window;
        window.frmOptions->chAutoPaste->setChecked(true);
        int pastes = 0;
        connect(window.acPaste, &QAction::triggered, this, [&] { ++pastes; });
        // Not an address: a paste by hand would say so, the automatic one stays quiet.
        QGuiApplication::clipboard()->setText(QStringLiteral("no address"));
        window.show();
        QTRY_COMPARE(pastes, 1);
        // Waits for the analysis to finish before checking that no message was shown.
        QTRY_VERIFY(!window.analysis->analysisBusy);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!window.analysis->quietAnalysis);
    }

    void theOptionsProxyReachesTheVideoObject() {
        RegisterComponents();
        testsupport::SiteSimulator simulator;
        auto window = StartMainWindow();
        // Runs inside the modal options dialog. clicking chProxy switches the proxy on before the
        // simulator's address and port are entered.
        QTimer::singleShot(0, window.get(), [&] {
            QTRY_VERIFY(window->frmOptions->isVisible());
            window->frmOptions->chProxy->click();
            window->frmOptions->edAddress->setText(QStringLiteral("127.0.0.1"));
            window->frmOptions->edPort->setText(QString::number(simulator.Port()));
            window->frmOptions->accept();
        });
        window->btnOptions->click();
        // The site is only reachable through the simulator, as the proxy.
        QCOMPARE(window->CHttpVideoDownload1.PreOpen("http://www.youtube.com/watch?v=vidOk000001"), S_OK);
        Bstr title;
        QCOMPARE(window->CHttpVideoDownload1.get_Title(title.Put()), S_OK);
        QCOMPARE(QString::fromStdU16String(title.Str()), QStringLiteral("Plain Song"));
        QVERIFY(!simulator.RequestLog().empty());
    }

    void startUpChecksForUpdatesWithoutAWord() {
        RegisterComponents();
        auto window = StartMainWindow();
        // Today counted in days from the fixed base date, which is the form the store compares
        // against.
        const qint32 today = static_cast<qint32>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
        // Nobody answers: the check records the day and turns daily, and says nothing.
        QTRY_COMPARE(Store().Read(settings::UpdateCheckInterval), 1);
        QCOMPARE(Store().Read(settings::LastUpdateCheck), today);
        // Waits until the check has finished before checking that it showed nothing.
        QTRY_VERIFY(!UpdateChecksRunning());
        QVERIFY(m_messages.isEmpty());
    }

    void installedMessageRefreshesTheProgramsMenu() {
        RegisterComponents();
        TfrmMain window;
        QAction* quillane = nullptr;
        // Finds the menu entry for the other program by its caption.
        for (QAction* entry : window.frToolBar1->pmPrograms->actions()) {
            if (entry->text() == QStringLiteral("Quillane")) {
                quillane = entry;
            }
        }
        QVERIFY(quillane);
        QVERIFY(!quillane->isChecked());
        TRegedit(QStringLiteral("SOFTWARE\\Varnelo\\Quillane"), HKEY_CURRENT_USER)
            .WriteString(QStringLiteral("Version"), QStringLiteral("3.1"));
        // Writing the other program's version key alone does not check its entry.
        QVERIFY(!quillane->isChecked());
        BroadcastWindowMessage(QStringLiteral("VRNAPPINSTALLED"));
        // The broadcast message makes the menu look at the store again and check the entry.
        QTRY_VERIFY(quillane->isChecked());
    }

    void installedMessageFromAnotherProcessRefreshesTheProgramsMenu() {
        RegisterComponents();
        const QString socket = m_home->filePath(QStringLiteral("messages"));
        // Sets the socket the window listens on for messages from other processes.
        const ScopedEnvironment socketVariable("VARNELO_MESSAGE_SOCKET",
                                               QFile::encodeName(socket).constData());
        TfrmMain window;
        QAction* quillane = nullptr;
        for (QAction* entry : window.frToolBar1->pmPrograms->actions()) {
            if (entry->text() == QStringLiteral("Quillane")) {
                quillane = entry;
            }
        }
        QVERIFY(quillane);
        TRegedit(QStringLiteral("SOFTWARE\\Varnelo\\Quillane"), HKEY_CURRENT_USER)
            .WriteString(QStringLiteral("Version"), QStringLiteral("3.1"));
        QVERIFY(!quillane->isChecked());
        // An installer of the maker, as the README shows it: a line naming the message.
        QProcess installer;
        installer.start(QStringLiteral("python3"),
                        {QStringLiteral("-c"),
                         QStringLiteral("import socket, sys\n"
                                        "s = socket.socket(socket.AF_UNIX)\n"
                                        "s.connect(sys.argv[1])\n"
                                        "s.sendall(b'SOMETHING ELSE\\nVRNAPPINSTALLED\\n')\n"
                                        "s.close()\n"),
                         socket});
        // The script sends an unrelated line first, so only the matching line may refresh the
        // menu.
        QVERIFY(installer.waitForFinished(30000));
        QCOMPARE(installer.exitCode(), 0);
        QTRY_VERIFY(quillane->isChecked());
    }

    void showingTheRegistrysFolderInTheFileDialogLosesNoSetting() {
        RegisterComponents();
        auto window = StartMainWindow();
        // The program's Load list... dialog lists the registry's folder, reading its files.
        const QString folder = QFileInfo(QString::fromStdString(m_registry->Database())).absolutePath();
        bool listed = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            dialog->selectNameFilter(QStringLiteral("(*.*)")); // every file, as a user looking around would
            dialog->setDirectory(folder);
            auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            // Waits up to ten seconds for at least three entries in the dialog's list view.
            listed = QTest::qWaitFor([&] { return view && view->model()->rowCount(view->rootIndex()) >= 3; },
                                     10000);
            QTest::qWait(1000); // its icons, found from the files' contents
            dialog->reject();
        });
        // Execute opens the modal file dialog; the single shot above runs inside its event loop
        // and rejects it.
        window->ActionList1->Execute(window->acLoadList);
        QVERIFY(listed);

        // Another process writes, the program reads, the other process writes again, then the
        // program writes and ends.
        const auto regvalue = [](const char* number) {
            QProcess tool;
            tool.start(QStringLiteral(REGVALUE_PATH), {ProductKey, QStringLiteral("Outside"),
                                                       QStringLiteral("dword"), QString::fromLatin1(number)});
            return tool.waitForFinished(30000) && tool.exitCode() == 0;
        };
        QVERIFY(regvalue("7"));
        // The program reads the value the other process wrote.
        QCOMPARE(Store().ReadInteger(QStringLiteral("Outside"), 0), 7);
        QVERIFY(regvalue("9"));
        Store().WriteInteger(QStringLiteral("Inside"), 1);
        window->close();
        window.reset();
        // After closing the connection, both the later outside write and the program's own write
        // must be in the store.
        RegistryCloseConnection();

        QCOMPARE(Store().ReadInteger(QStringLiteral("Outside"), 0), 9);
        QCOMPARE(Store().ReadInteger(QStringLiteral("Inside"), 0), 1);
    }

    void damagedSettingsStoreIsReportedWithWhereTheCopyWasKept() {
        QFile junk(QString::fromStdString(m_registry->Database()));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' overwrite the database, so it is no longer a usable store.
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        // The connection is closed so the next access opens the damaged file.
        RegistryCloseConnection();
        QCOMPARE(CallRegistrationEntry(VARNELO_VIDRAKE_LIBRARY, true), S_OK);
        QCOMPARE(CallRegistrationEntry(VARNELO_KALVEX_LIBRARY, true), S_OK);
        auto window = StartMainWindow();
        // Exactly one Warning appears, naming the database path with the ".damaged-" suffix of the
        // copy kept aside.
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].type, TMsgDlgType::Warning);
        QVERIFY2(m_messages[0].text.contains(QString::fromStdString(m_registry->Database()) +
                                             QStringLiteral(".damaged-")),
                 qPrintable(m_messages[0].text));
        const QStringList kept = QDir(QString::fromStdString(m_registry->Folder().string()))
                                     .entryList({QStringLiteral("registry.db.damaged-*")}, QDir::Files);
        // Exactly one kept copy is in the registry folder, and the message names it.
        QCOMPARE(kept.size(), 1);
        QVERIFY(m_messages[0].text.contains(kept[0]));
    }

    void missingConverterIsReportedInTheLanguageAndTheWindowStillStarts_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("words");
        // Each row gives a language index and the words its message must start with.
        QTest::newRow("English") << 1 << QStringLiteral("The converter is not installed");
        QTest::newRow("German") << 2 << QStringLiteral("Der Konverter ist nicht installiert");
        QTest::newRow("Japanese") << 3 << QStringLiteral("変換プログラムがインストールされていない");
    }
    void missingConverterIsReportedInTheLanguageAndTheWindowStillStarts() {
        QFETCH(int, language);
        QFETCH(QString, words);
        RegisterVideoComponentOnly();
        // The language is stored before the window starts, so the start-up message comes out in
        // that language.
        Store().WriteInteger(QStringLiteral("LanguageIndex"), language);
        auto window = StartMainWindow();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].type, TMsgDlgType::Error);
        const QString& text = m_messages[0].text;
        QVERIFY2(text.startsWith(words), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("{2CB8D922-FCB6-4C3D-BF17-EA2FBD98C7D2}")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("0x80040154")), qPrintable(text)); // class not registered
        // No ".," or ".." is allowed where the message's parts meet.
        QVERIFY2(!text.contains(QStringLiteral(".,")) && !text.contains(QStringLiteral("..")),
                 qPrintable(text));
        // The error is reported, but the window still starts and is visible.
        QVERIFY(window->isVisible());
    }

    void unregisteredVideoComponentStopsTheStartWithTheClassId() {
        QString error;
        try {
            // With nothing registered, constructing the window throws EOleServerError. Its text
            // ends with ", ClassID: " and the video class's id.
            TfrmMain window;
        } catch (const EOleServerError& e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY2(error.endsWith(QStringLiteral(", ClassID: ") +
                                QString::fromStdString(GuidToString(CLSID_CHttpVideoDownload))),
                 qPrintable(error));
        // After the failed construction, frmMain is back to null.
        QCOMPARE(frmMain, nullptr);
    }

    void nameFormatActionOpensTheDialogWithThePresetExtension_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("ending");
        // Preset 1 must give an .mp3 preview and preset 4 a .wav preview.
        QTest::newRow("mp3") << 1 << ".mp3";
        QTest::newRow("wav") << 4 << ".wav";
    }
    void nameFormatActionOpensTheDialogWithThePresetExtension() {
        QFETCH(int, preset);
        QFETCH(QString, ending);
        RegisterComponents();
        TfrmMain window;
        window.cbPresets->setCurrentIndex(preset);
        QString preview;
        // The name-format dialog is modal. This reads its preview and cancels it, which lets
        // trigger() return.
        QTimer::singleShot(0, this, [&] {
            preview = window.frmNameFormat->lblName->text();
            window.frmNameFormat->btnCancel->click();
        });
        window.acNameFormat->trigger();
        QVERIFY2(preview.endsWith(ending), qPrintable(preview));
    }

    void presetSelectionFollowsTheStore_data() {
        QTest::addColumn<bool>("isStored");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("selected");
        // With five presets, 0 to 4 are kept as stored. 5, -1 and -2 fall back to 0, and an absent
        // value gives 1.
        QTest::newRow("absent") << false << 0 << 1;
        QTest::newRow("0") << true << 0 << 0;
        QTest::newRow("3") << true << 3 << 3;
        QTest::newRow("4") << true << 4 << 4;
        QTest::newRow("5") << true << 5 << 0;
        QTest::newRow("-1") << true << -1 << 0;
        QTest::newRow("-2") << true << -2 << 0;
    }
    void presetSelectionFollowsTheStore() {
        QFETCH(bool, isStored);
        QFETCH(int, stored);
        QFETCH(int, selected);
        RegisterComponents();
        if (isStored) {
            Store().WriteInteger(QStringLiteral("Preset"), stored);
        }
        TfrmMain window;
        QCOMPARE(window.cbPresets->currentIndex(), selected);
    }

    void languageChangeRelabelsPresetsAndReselectsTheStoredOne() {
        RegisterComponents();
        QVERIFY(LoadTranslationFile(m_commonData->siLangDispatcher1, TranslationFilePath(), 1));
        // The stored preset is 2. The selection is then changed to 4 without storing it.
        Store().WriteInteger(QStringLiteral("Preset"), 2);
        TfrmMain window;
        QCOMPARE(window.cbPresets->itemText(1), QStringLiteral("MP3 - High quality (192 Kbps, stereo)"));
        window.cbPresets->setCurrentIndex(4);
        QVERIFY(m_commonData->siLangDispatcher1.SetActiveLanguage(2));
        QCOMPARE(window.cbPresets->itemText(1), QStringLiteral("MP3 - Hohe Qualität (192 Kbps, Stereo)"));
        // Switching to language 2 relabels the presets and selects the stored preset 2, not the
        // current one.
        QCOMPARE(window.cbPresets->currentIndex(), 2);
        // The help text is the translator's text for IDS_80 in the active language.
        QCOMPARE(window.lblHelp->text(), SharedTranslator().LookupText(QStringLiteral("IDS_80")));
        QCOMPARE(window.acURLParsingCancel->text(), QStringLiteral("Abbrechen"));
    }

    void noCaptionIsClippedInAnyLanguage_data() {
        QTest::addColumn<int>("language");
        TLangDispatcher languages;
        languages.SetFileName(TranslationFilePath());
        QVERIFY(languages.LoadAllFromFile());
        // One row per language in the translation file, numbered from 1 and named after the
        // language.
        for (int language = 1; language <= languages.LanguageCount(); ++language) {
            QTest::newRow(qPrintable(languages.LanguageName(language))) << language;
        }
    }
    void noCaptionIsClippedInAnyLanguage() {
        QFETCH(int, language);
        RegisterComponents();
        // The options dialog loads the translation file and the stored language.
        Store().WriteInteger(QStringLiteral("LanguageIndex"), language);
        auto window = StartMainWindow();
        QCOMPARE(m_commonData->siLangDispatcher1.ActiveLanguage(), language);
        QStringList clipped = ClippedCaptions(window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u", ")));
        // The hint over the empty list wraps into lines of about equal length, no more of them
        // than at its widest.
        const QStringList hint = WrappedLines(window->lblHelp);
        QVERIFY(window->pnlHelp->isVisible());
        // The help label's height is exactly what its text needs at a width of 420.
        QCOMPARE(window->lblHelp->height(), window->lblHelp->heightForWidth(420));
        QVERIFY2(hint.size() <= 2, qPrintable(hint.join(u'|')));
        if (hint.size() == 2) {
            const QFontMetrics metrics(window->lblHelp->font());
            // With two lines, the second must be at least half as wide as the first.
            QVERIFY2(metrics.horizontalAdvance(hint[1]) * 2 >= metrics.horizontalAdvance(hint[0]),
                     qPrintable(hint.join(u'|')));
        }
        const QString shots = QStringLiteral(SONVALE_SCREENSHOT_DIR);
        QVERIFY(QDir().mkpath(shots));
        // Each window is saved as a picture per language into SONVALE_SCREENSHOT_DIR.
        QVERIFY(window->grab().save(shots + QStringLiteral("/frmmain-%1.png").arg(language)));

        TfrmNameFormat* dialog = window->frmNameFormat;
        // Runs inside the modal name-format dialog, then cancels it.
        QTimer::singleShot(0, this, [&] {
            clipped = ClippedCaptions(dialog);
            dialog->grab().save(shots + QStringLiteral("/frmnameformat-%1.png").arg(language));
            dialog->btnCancel->click();
        });
        window->acNameFormat->trigger();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u", ")));

        // The tag dialog and the process window, as they first appear.
        for (QDialog* other :
             {static_cast<QDialog*>(window->frmMP3Tags), static_cast<QDialog*>(window->frmProcess)}) {
            // Shown without a modal loop, measured and saved, then hidden again before the check,
            // so a failure leaves nothing open.
            other->show();
            clipped = ClippedCaptions(other);
            QVERIFY(other->grab().save(shots +
                                       QStringLiteral("/%1-%2.png").arg(other->objectName()).arg(language)));
            other->hide();
            QVERIFY2(clipped.isEmpty(), qPrintable(other->objectName() + u' ' + clipped.join(u", ")));
        }
    }
};

VARNELO_QT_TEST(FrmMainTest)
#include "frmmain_test.moc"
