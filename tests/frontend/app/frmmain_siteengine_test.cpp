// The main window with the yt-dlp engine chosen in the settings: addresses of present-day
// pages on the command line with "autostartdownload" become tagged MP3 files, a list's
// entries in the list's subfolder.
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#include "frontend/app/frmmain.h"
#include "frontend/conversion/conversionrun.h"
#include "frontend/conversion/frmprocess.h"
#include "frontend/conversion/outputname.h"
#include "frontend/i18n/commondata.h"
#include "frontend/jobs/addressanalysis.h"
#include "frontend/settings/frmoptions.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "frontend/shell/resultsound.h"
#include "interfaces/siteengineinterface.h"
#include "tests/support/componentregistration.h"
#include "tests/support/qttestmain.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulator.h"
#include "tests/support/temporaryregistry.h"

// Set up like the run tests, except that init writes the engine choice and the proxy settings into
// the store before the window is built, so the window reads them at start instead of having them
// applied afterwards.
class FrmMainSiteEngineTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        m_homeVariable.emplace("HOME", QFile::encodeName(m_home.path()).constData());
        m_configVariable.emplace("XDG_CONFIG_HOME", nullptr);
        m_soundPlayer = SetResultSoundPlayer([](int) { return true; });
        m_simulator.emplace();
    }

    void cleanupTestCase() { SetResultSoundPlayer(m_soundPlayer); }

    void init() {
        m_registry.emplace();
        // The ytdlp library is registered alongside the other three, so objects of the chosen
        // engine can be created.
        for (const char* library : {VARNELO_VIDRAKE_LIBRARY, VARNELO_YTDLP_LIBRARY, VARNELO_KALVEX_LIBRARY,
                                    VARNELO_TAGRELLE_LIBRARY}) {
            QCOMPARE(CallRegistrationEntry(library, true), S_OK);
        }
        const QString productKey = QString::fromUtf16(settings::ProductKey);
        TRegedit store(productKey, HKEY_CURRENT_USER);
        // These values go to the store before the window exists. The window picks up the engine
        // and a proxy pointing at the simulator when it starts.
        store.Write(settings::SiteEngine, QStringLiteral("yt-dlp"));
        store.Write(settings::Proxy, true);
        store.Write(settings::Address, QStringLiteral("127.0.0.1"));
        store.Write(settings::Port, QString::number(m_simulator->Port()));
        m_data = std::make_unique<TdmCommonData>();
        dmCommonData->siLangDispatcher1.SetFileName(TranslationFilePath());
        QVERIFY(dmCommonData->siLangDispatcher1.LoadAllFromFile());
        m_messages.clear();
        SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_messages << request.text;
            return request.type == TMsgDlgType::Confirmation ? mrNo : mrOk;
        });
        m_window = std::make_unique<TfrmMain>();
        m_window->show();
        // Waits until the start-up timer has stopped before the output folder is changed.
        QTRY_VERIFY(!m_window->tmShow->isActive());
        m_output.emplace();
        m_window->edOutputFolder->setText(m_output->path());
    }

    void cleanup() {
        m_window.reset();
        SetMessageDlgAnswerer({});
        m_data.reset();
        m_registry.reset();
    }

    void theSettingMakesTheObjectsOfTheYtdlpEngine() {
        // The stored choice reaches the options, and both the video object and the list object are
        // created with the engine's class ids.
        QCOMPARE(m_window->frmOptions->SiteEngineChoice(), TSiteEngine::Ytdlp);
        QCOMPARE(m_window->CHttpVideoDownload1.ClassId(), CLSID_CYtdlpVideoDownload);
        QCOMPARE(m_window->CYoutubePlayList1.ClassId(), CLSID_CYtdlpPlayList);
    }

    void aListAndAVideoOnTheCommandLineBecomeTaggedMp3Files() {
        QSignalSpy ended(m_window->conversionRun.get(), &TConversionRun::runEnded);
        // Arguments as a command line would pass them: a list feed, a single video, and the word
        // autostartdownload.
        m_window->analysis->ProcessCommandLine(
            {QStringLiteral("http://clips.today.example/lists/PLSHORTLIST1.rss"),
             QStringLiteral("http://clips.today.example/v/vidOk000001"),
             QStringLiteral("autostartdownload")});
        // Any message that appears is printed in the failure report.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 2);
        // The word sets the flag. Here the run itself is started by clicking Convert, and the test
        // waits up to five minutes for it to end.
        QVERIFY(m_window->analysis->autoStartDownload);
        m_window->btnConvert->click();
        if (ended.isEmpty()) {
            QVERIFY(ended.wait(300000));
        }
        QCOMPARE(m_window->conversionRun->failedCount, 0);
        QCOMPARE(m_messages, QStringList{"All videos have been converted successfully."});
        m_window->frmProcess->close();

        const QDir output(m_output->path());
        const QString video = output.filePath(QStringLiteral("Plain Song.mp3"));
        // If the file is missing, every file found under the output folder is printed.
        QVERIFY2(QFile::exists(video), qPrintable(Listing()));
        VerifyTagged(video, QStringLiteral("Plain Song"));
        // The list's folder name goes through the same MakeSafeFileName call, so the test does not
        // depend on how the '&' is treated.
        const QDir list(output.filePath(MakeSafeFileName(QStringLiteral("Short & Sweet"))));
        const QStringList entries = list.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
        QCOMPARE(entries.size(), 2);
        for (const QString& entry : entries) {
            // The list's entries must each have a title tag and a picture; their titles are not
            // compared.
            VerifyTagged(list.filePath(entry), {});
        }
    }

    void anAddressYtdlpCannotResolveGetsItsReason() {
        m_window->analysis->ProcessCommandLine({QStringLiteral("http://clips.today.example/about")});
        QCOMPARE(m_window->lvFiles->topLevelItemCount(), 0);
        QCOMPARE(m_messages.size(), 1);
        // The engine's own reason for rejecting the address must reach the one message shown.
        QVERIFY2(m_messages[0].contains(QStringLiteral("Unsupported URL: http://clips.today.example/about")),
                 qPrintable(m_messages[0]));
    }

private:
    // Collects every file under the output folder, including subfolders, one path per line, for
    // failure reports.
    QString Listing() const {
        QStringList files;
        QDirIterator it(m_output->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files << it.next();
        }
        return files.join(u'\n');
    }

    // Read back by an independent reader: a title (the given one when not empty) and a picture.
    static void VerifyTagged(const QString& file, const QString& title) {
        QProcess reader;
        // The system's Python, which has the mutagen reader (python3-mutagen).
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, mutagen.id3\n"
                                     "t = mutagen.id3.ID3(sys.argv[1])\n"
                                     "print(t['TIT2'].text[0]); print(len(t.getall('APIC')))\n"),
                      file});
        // Allows the reader up to 30 seconds.
        QVERIFY(reader.waitForFinished(30000));
        // The script prints the title on the first line and the number of picture frames on the
        // second.
        const QStringList lines = QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n');
        // A non-zero exit or fewer than two lines fails the check, with the reader's error output
        // as the reason.
        QVERIFY2(reader.exitCode() == 0 && lines.size() >= 2, qPrintable(reader.readAllStandardError()));
        // An empty title skips the title comparison; the picture count is checked either way.
        if (!title.isEmpty()) {
            QCOMPARE(lines[0], title);
        }
        QVERIFY2(lines[1].toInt() >= 1, qPrintable(file));
    }

    TResultSoundPlayer m_soundPlayer;
    QTemporaryDir m_home;
    std::optional<ScopedEnvironment> m_homeVariable;
    std::optional<ScopedEnvironment> m_configVariable;
    std::optional<testsupport::SiteSimulator> m_simulator;
    std::optional<TemporaryRegistry> m_registry;
    std::unique_ptr<TdmCommonData> m_data;
    std::unique_ptr<TfrmMain> m_window;
    std::optional<QTemporaryDir> m_output;
    QStringList m_messages;
};

VARNELO_QT_TEST(FrmMainSiteEngineTest)
#include "frmmain_siteengine_test.moc"
