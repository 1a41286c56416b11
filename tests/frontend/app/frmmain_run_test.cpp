// The main window's part in the conversion run and the tags: Convert runs the jobs of the
// list with the selected preset and the output-name rules, and "Tags..." edits the selected
// job's tag values.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <locale.h>

#include <memory>
#include <optional>

#include "frontend/app/frmmain.h"
#include "frontend/conversion/conversionrun.h"
#include "frontend/conversion/frmmp3tags.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/conversion/presets.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/actionlist.h"
#include "frontend/jobs/downloadinginfo.h"
#include "frontend/jobs/jobitem.h"
#include "frontend/settings/frmoptions.h"
#include "frontend/shell/resultsound.h"
#include "frontend/update/updatecheck.h"
#include "tests/components/tageditor/tagreader.h"
#include "tests/support/chainedproxy.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulator.h"
#include "tests/support/temporaryregistry.h"

// Each test gets a fresh temporary registry with three component libraries registered, a loaded
// translation, a shown main window with its proxy aimed at the site simulator, and an empty output
// folder. The home folder, the simulator and the sound player are set up once for the whole class.
class FrmMainRunTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // HOME points at the class's temporary folder before any window reads or writes
        // configuration.
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home.path()).constData());
        m_configVariable.emplace("XDG_CONFIG_HOME", nullptr);
        // The run's result sounds are not played: no sound system threads outlive the test.
        m_soundPlayer = SetResultSoundPlayer([](int) { return true; });
        // One simulator serves every test in the class; init puts its port into each new window's
        // proxy settings.
        m_simulator.emplace();
    }

    // Puts back the player that SetResultSoundPlayer returned in initTestCase.
    void cleanupTestCase() { SetResultSoundPlayer(m_soundPlayer); }

    void init() {
        m_registry.emplace();
        for (const char* library :
             {VARNELO_VIDRAKE_LIBRARY, VARNELO_KALVEX_LIBRARY, VARNELO_TAGRELLE_LIBRARY}) {
            // Every library's registration entry must succeed in the new registry, or the window
            // cannot create its components.
            QCOMPARE(CallRegistrationEntry(library, true), S_OK);
        }
        m_data = std::make_unique<TdmCommonData>();
        // The translation is loaded before the window is built, so the window's texts and messages
        // come out in the loaded language.
        dmCommonData->siLangDispatcher1.SetFileName(TranslationFilePath());
        QVERIFY(dmCommonData->siLangDispatcher1.LoadAllFromFile());
        m_messages.clear();
        // Confirmations are answered No and every other dialog OK. Each text is collected so tests
        // can compare the exact messages.
        SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_messages << request.text;
            return request.type == TMsgDlgType::Confirmation ? mrNo : mrOk;
        });
        m_window = std::make_unique<TfrmMain>();
        m_window->show();
        // Waits until tmShow has stopped, meaning the window's start-up step is over, before the
        // test changes any settings.
        QTRY_VERIFY(!m_window->tmShow->isActive());
        m_window->frmOptions->chProxy->setChecked(true);
        m_window->frmOptions->edAddress->setText(QStringLiteral("127.0.0.1"));
        m_window->frmOptions->edPort->setText(QString::number(m_simulator->Port()));
        // ApplyProxy makes the window use the options' address and port, so every site request
        // reaches the simulator.
        m_window->ApplyProxy();
        m_output.emplace();
        m_window->edOutputFolder->setText(m_output->path());
    }

    void cleanup() {
        // The window goes first, then the update checks it started, then the answerer, the common
        // data and finally the registry they all used.
        m_window.reset();
        // Each window started an update check; none may outlive the test.
        StopUpdateChecks();
        SetMessageDlgAnswerer({});
        m_data.reset();
        m_registry.reset();
    }

    void convertWithAnEmptyListSaysThereIsNothingToConvert() {
        m_window->btnConvert->click();
        QCOMPARE(
            m_messages,
            QStringList{"There is nothing to convert. Please paste the address of a YouTube video first."});
        QVERIFY(!m_window->frmProcess->isVisible());
    }

    void convertRunsTheListWithTheSelectedPresetAndNames() {
        AddVideo(QStringLiteral("vidOk000001"), QStringLiteral("Plain: Song"));
        m_window->cbPresets->setCurrentIndex(WavPresetPosition);
        QSignalSpy ended(m_window->conversionRun.get(), &TConversionRun::runEnded);
        m_window->btnConvert->click();
        // The run may already have ended by the time click() returns. Otherwise the window is
        // disabled while the run is in progress, and the test waits up to two minutes for
        // runEnded.
        QVERIFY(!m_window->isEnabled() || !ended.isEmpty());
        if (ended.isEmpty()) {
            QVERIFY(ended.wait(120000));
        }
        QCOMPARE(m_window->conversionRun->failedCount, 0);
        // The colon in the title "Plain: Song" does not survive into the file name, which becomes
        // "Plain- Song.wav".
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("Plain- Song.wav"))));
        QCOMPARE(m_messages, QStringList{"All videos have been converted successfully."});
        m_window->frmProcess->close();
        // Closing the process window must enable the main window again.
        QVERIFY(m_window->isEnabled());
    }

    void namesAsLongAsTheFileSystemAllowsAreTagged_data() {
        QTest::addColumn<QString>("title");
        // About 80 Japanese characters fill a name's 255 bytes; the naming cuts longer ones.
        QTest::newRow("Japanese, 84 characters") << QString(84, QChar(0x65E5));
        QTest::newRow("Japanese, 200 characters") << QString(200, QChar(0x672C));
        QTest::newRow("Latin, 300 characters") << QString(300, QLatin1Char('a'));
    }
    void namesAsLongAsTheFileSystemAllowsAreTagged() {
        QFETCH(QString, title);
        // Names keep the script only where the system's character set holds it.
        const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        if (!utf8) {
            // Without a C.UTF-8 locale the test is skipped rather than failed.
            QSKIP("no UTF-8 locale");
        }
        // uselocale changes only this thread's locale. The scope guard restores the previous
        // locale and frees the new one on every exit, including the early returns of failed
        // checks.
        const locale_t previous = uselocale(utf8);
        const auto restore = qScopeGuard([&] {
            uselocale(previous);
            freelocale(utf8);
        });
        AddVideo(QStringLiteral("vidOk000001"), title);
        m_window->cbPresets->setCurrentIndex(0);
        QSignalSpy ended(m_window->conversionRun.get(), &TConversionRun::runEnded);
        m_window->btnConvert->click();
        if (ended.isEmpty()) {
            QVERIFY(ended.wait(120000));
        }
        QCOMPARE(m_window->conversionRun->failedCount, 0);
        // Hidden files are listed too, so a name that starts with a dot would still be counted as
        // the one output file.
        const QStringList files = QDir(m_output->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 1);
        // chopped(4) drops the four-character extension. What remains must be a prefix of the
        // title, so the name was cut but not otherwise altered.
        QVERIFY(title.startsWith(files.first().chopped(4)));
        // More than 240 bytes in the file system's encoding shows that the name was cut close to
        // the limit, not far below it.
        QCOMPARE(QFile::encodeName(files.first()).size() > 240, true);
        // The tags are read through the encoded byte path. The title tag must hold the full, uncut
        // title, and a picture frame must be present.
        auto tags = ReadTags(QFile::encodeName(m_output->filePath(files.first())).toStdString());
        QCOMPARE(QString::fromStdString(tags["TIT2.text"]), title);
        QVERIFY(tags.count("APIC.0.size"));
        m_window->frmProcess->close();
    }

    void convertRunsThroughARealProxyServerFromTheOptions() {
        // tinyproxy between the program and the site: the options' proxy is the only way there.
        testsupport::ChainedProxy proxy(m_simulator->Port());
        // The chained proxy forwards to the simulator. Pointing the options at its port makes it
        // the only route to the site.
        m_window->frmOptions->edPort->setText(QString::number(proxy.Port()));
        m_window->ApplyProxy();
        // Clears the log so that only this run's requests are checked below.
        m_simulator->ClearLog();
        AddVideo(QStringLiteral("vidOk000001"), QStringLiteral("Plain Song"));
        m_window->cbPresets->setCurrentIndex(WavPresetPosition);
        QSignalSpy ended(m_window->conversionRun.get(), &TConversionRun::runEnded);
        m_window->btnConvert->click();
        if (ended.isEmpty()) {
            QVERIFY(ended.wait(120000));
        }
        QCOMPARE(m_window->conversionRun->failedCount, 0);
        QVERIFY(QFile::exists(m_output->filePath(QStringLiteral("Plain Song.wav"))));
        QCOMPARE(m_messages, QStringList{"All videos have been converted successfully."});
        m_window->frmProcess->close();
        const auto requests = m_simulator->RequestLog();
        QVERIFY(!requests.empty());
        for (const auto& request : requests) {
            // Every logged request must carry a Via header naming the proxy; the URL of a request
            // that lacks it is printed.
            QVERIFY2(request.Header("via").find("tinyproxy") != std::string::npos, request.url.c_str());
        }
    }

    void listsAndTheirCoversAreReadThroughTheOptionsProxyToo() {
        // Only the options' proxy leads to the site; the environment's proxy answers nobody.
        const ScopedEnvironment deadProxy("http_proxy", "http://127.0.0.1:1");
        // no_proxy is given nullptr, so no host escapes the dead environment proxy.
        const ScopedEnvironment noBypass("no_proxy", nullptr);
        testsupport::ChainedProxy proxy(m_simulator->Port());
        m_window->frmOptions->edPort->setText(QString::number(proxy.Port()));
        m_window->ApplyProxy();
        m_simulator->ClearLog();
        QApplication::clipboard()->setText(
            QStringLiteral("http://www.youtube.com/view_play_list?p=PLODDENTRY00\n"
                           "http://www.youtube.com/user/MusikFreundin"));
        // Execute runs acPaste through the action list, as the paste button would. Both addresses,
        // one per line, must become rows without any message.
        m_window->ActionList1->Execute(m_window->acPaste);
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 2);
        const TDownloadingInfo* list = JobRecord(m_window->lvFiles->topLevelItem(0));
        QVERIFY(list && list->IsPlaylist && list->PlayList);
        Variant cover;
        QCOMPARE(list->PlayList->GetCover(cover.Put()), S_OK);
        QVERIFY(cover.vt & VT_ARRAY); // the run's cover of the list, fetched by the job's object
        const auto requests = m_simulator->RequestLog();
        QVERIFY(!requests.empty());
        bool sawCover = false;
        for (const auto& request : requests) {
            QVERIFY2(request.Header("via").find("tinyproxy") != std::string::npos, request.url.c_str());
            // Set once any request of kind "thumbnail" appears, which shows that the cover was
            // also fetched through the proxy.
            sawCover = sawCover || request.kind == "thumbnail";
        }
        QVERIFY(sawCover);
    }

    void tagsWithoutASelectedJobAsksForOne() {
        AddVideo(QStringLiteral("vidOk000001"), QStringLiteral("Plain Song"));
        m_window->lvFiles->clearSelection();
        // Called directly with nothing selected, the tags action only asks for a selection.
        m_window->acTagsExecute();
        QCOMPARE(m_messages, QStringList{"Please select a video in the list first."});
    }

    void tagsEditsTheSelectedJob() {
        TDownloadingInfo& record = AddVideo(QStringLiteral("vidOk000001"), QStringLiteral("Plain Song"));
        m_window->lvFiles->clearSelection();
        // Exactly the first row is selected, so the dialog edits the record AddVideo returned.
        m_window->lvFiles->topLevelItem(0)->setSelected(true);
        // The dialog is answered once it shows (the action pumps events before it opens it).
        QTimer answer;
        // Polls every 20 ms because trigger() below blocks while the modal dialog is open, and
        // this handler runs inside the dialog's event loop.
        connect(&answer, &QTimer::timeout, this, [this, &answer] {
            if (m_window->frmMP3Tags->isVisible()) {
                // Stopping first keeps a later tick from clicking OK again.
                answer.stop();
                m_window->frmMP3Tags->edArtist->setText(QStringLiteral("Someone"));
                m_window->frmMP3Tags->edTrack->setText(QStringLiteral("9"));
                m_window->frmMP3Tags->btnOk->click();
            }
        });
        answer.start(20);
        // QAction::trigger does nothing on a disabled action, so acTags is enabled by hand.
        m_window->acTags->setEnabled(true);
        m_window->acTags->trigger();
        // OK copies the edited artist, and the track text "9" as the number 9, into the job's
        // record.
        QCOMPARE(record.Artist, QStringLiteral("Someone"));
        QCOMPARE(record.Track, 9);
        QVERIFY(m_messages.isEmpty());
    }

private:
    TResultSoundPlayer m_soundPlayer;
    // Builds a record with the watch address and the title as both page title and title, then
    // attaches it to a new row in lvFiles. The reference is taken before the move, because record
    // is empty afterwards. The returned reference refers to the record handed to the row.
    TDownloadingInfo& AddVideo(const QString& id, const QString& title) {
        auto record = std::make_unique<TDownloadingInfo>();
        record->Url = QStringLiteral("http://www.youtube.com/watch?v=") + id;
        record->PageTitle = title;
        record->Title = title;
        TDownloadingInfo& added = *record;
        auto* row = new TJobItem();
        m_window->lvFiles->addTopLevelItem(row);
        row->Attach(std::move(record));
        return added;
    }

    QTemporaryDir m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::optional<ScopedEnvironment> m_configVariable;
    std::optional<testsupport::SiteSimulator> m_simulator;
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_data;
    std::unique_ptr<TfrmMain> m_window;
    // Re-created in init, so each test converts into an empty folder.
    std::optional<QTemporaryDir> m_output;
    QStringList m_messages;
};

VARNELO_QT_TEST(FrmMainRunTest)
#include "frmmain_run_test.moc"
