// The program killed in the middle of a conversion: no file appears under the final name,
// and the next start removes the unfinished result. Runs the real program, offscreen,
// against the simulated site.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <stdexcept>

#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "platform/registry/registry.h"
#include "tests/support/componentregistration.h"
#include "tests/support/sitesimulator.h"
#include "tests/support/temporaryregistry.h"

namespace {

const QRegularExpression TemporaryOutputName(QStringLiteral("^\\.sv[a-z0-9]{8}\\.mp3$"));

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

/// Waits up to seconds for condition, looking every 100 ms.
bool WaitFor(int seconds, const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        if (condition()) {
            return true;
        }
        QThread::msleep(100);
    }
    return condition();
}

class KilledConversionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        for (const char* library :
             {VARNELO_VIDRAKE_LIBRARY, VARNELO_KALVEX_LIBRARY, VARNELO_TAGRELLE_LIBRARY}) {
            ASSERT_EQ(CallRegistrationEntry(library, true), S_OK);
        }
        // What the user would have chosen: the site through the options' proxy, and the
        // output folder (taken only when it exists).
        ASSERT_TRUE(QDir().mkpath(Output()));
        TRegedit settings(QString::fromUtf16(settings::ProductKey), HKEY_CURRENT_USER);
        settings.Write(settings::Proxy, true);
        settings.Write(settings::Address, QStringLiteral("127.0.0.1"));
        settings.Write(settings::Port, QString::number(m_simulator.Port()));
        settings.Write(settings::LastOutputFolder, Output());
        RegistryCloseConnection();
        // The 15-minute stream is made once per machine, which can take longer than one
        // control request waits: asked again until it is there.
        for (int attempt = 1;; ++attempt) {
            try {
                m_simulator.Media("vidLongConv", "34");
                break;
            } catch (const std::runtime_error& error) {
                ASSERT_LT(attempt, 10) << error.what();
            }
        }
    }

    void TearDown() override {
        for (QProcess* program : {&m_first, &m_second}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished();
            }
        }
    }

    QString Output() const { return m_home.filePath(QStringLiteral("output")); }

    void Start(QProcess& program, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The update check at start-up goes to the simulated site as well.
        environment.insert(QStringLiteral("http_proxy"),
                           QStringLiteral("http://127.0.0.1:%1").arg(m_simulator.Port()));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(SONVALE_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted());
    }

    QTemporaryDir m_home;
    TemporaryRegistry m_registry;
    testsupport::SiteSimulator m_simulator{VARNELO_RUN_SCENARIO};
    QProcess m_first;
    QProcess m_second;
};

TEST_F(KilledConversionTest, LeavesNoFileUnderTheFinalNameAndTheNextStartRemovesTheRest) {
    Start(m_first, {QStringLiteral("http://www.youtube.com/watch?v=vidLongConv"),
                    QStringLiteral("autostartdownload")});
    // Killed once the converter has written into the result.
    const bool converting = WaitFor(240, [this] {
        if (m_first.state() != QProcess::Running) {
            return true; // said below
        }
        const QStringList files = Entries(Output());
        return files.size() == 1 && TemporaryOutputName.match(files.first()).hasMatch() &&
               QFileInfo(QDir(Output()).filePath(files.first())).size() > 0;
    });
    ASSERT_TRUE(converting) << "the conversion did not start: " << Entries(Output()).join(u' ').toStdString();
    ASSERT_EQ(m_first.state(), QProcess::Running);
    m_first.kill(); // SIGKILL: nothing of the program runs any more
    ASSERT_TRUE(m_first.waitForFinished());

    const QStringList left = Entries(Output());
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(TemporaryOutputName.match(left.first()).hasMatch()) << left.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(Output()).filePath(QStringLiteral("A Long Conversion.mp3"))));
    EXPECT_FALSE(Entries(m_home.filePath(QStringLiteral("Documents/Varnelo/Temp"))).isEmpty());

    Start(m_second, {});
    EXPECT_TRUE(WaitFor(120, [this] { return Entries(Output()).isEmpty(); }))
        << Entries(Output()).join(u' ').toStdString();
    // Its download and its journal are gone as well.
    EXPECT_TRUE(Entries(m_home.filePath(QStringLiteral("Documents/Varnelo/Temp"))).isEmpty());
    EXPECT_EQ(m_second.state(), QProcess::Running);
}

} // namespace
