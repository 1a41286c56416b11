// The downloader against the simulated maker's server: what it stores and what it reports.
#include "frontend/update/downloader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <list>

#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulatortest.h"

namespace {

// Every fault rule below targets kind=manifest, the kind logged for requests to this address.
const QString ManifestAddress = QStringLiteral("http://www.varnelo.example/update/VRNUpdate.xml");

class DownloaderTest : public testsupport::SiteSimulatorTest {
protected:
    // All HTTP goes through the simulator's proxy with no bypass list, as in the update-check
    // fixture.
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_environment.emplace_back("http_proxy", ("http://" + Simulator().ProxyAddress()).c_str());
        m_environment.emplace_back("no_proxy", nullptr);
        m_environment.emplace_back("NO_PROXY", nullptr);
    }

    QString Target() const { return m_folder.filePath(QStringLiteral("out.xml")); }

    QByteArray Stored() const {
        QFile file(Target());
        // Gives an empty array when the target does not exist, so a test can compare contents
        // without a separate existence check.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    std::list<ScopedEnvironment> m_environment;
};

// The simulator's own Fetch gives the reference body, and the first logged request shows the
// downloader used the same address and the user agent "Test".
TEST_F(DownloaderTest, StoresTheBodyAsSentThroughTheSystemProxy) {
    TDownloader downloader;
    EXPECT_TRUE(downloader.Download(ManifestAddress, Target()));
    const testsupport::HttpReply direct = Simulator().Fetch(ManifestAddress.toStdString());
    EXPECT_EQ(Stored().toStdString(), direct.body);
    const auto log = Simulator().RequestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().url, ManifestAddress.toStdString());
    EXPECT_EQ(log.front().Header("user-agent"), "Test");
}

TEST_F(DownloaderTest, RedirectsAreFollowedForAFewHops) {
    // Two hops to the manifest's own address, then the manifest.
    Simulator().SetFault("kind=manifest&count=2&redirect=" + ManifestAddress.toStdString());
    EXPECT_TRUE(TDownloader().Download(ManifestAddress, Target()));
    const testsupport::HttpReply direct = Simulator().Fetch(ManifestAddress.toStdString());
    EXPECT_EQ(Stored().toStdString(), direct.body);
}

struct RedirectCase {
    const char* name;
    std::string target;
};

class DownloaderRedirectRefusalTest : public DownloaderTest,
                                      public testing::WithParamInterface<RedirectCase> {};

TEST_P(DownloaderRedirectRefusalTest, FailsWithoutStoringTheTarget) {
    // An empty target means a redirect to the manifest's own address on every reply, an endless
    // chain.
    const std::string target = GetParam().target.empty() ? ManifestAddress.toStdString() : GetParam().target;
    Simulator().SetFault("kind=manifest&redirect=" + target);
    EXPECT_FALSE(TDownloader().Download(ManifestAddress, Target()));
    // Nothing from the local file address may end up in the stored body.
    EXPECT_FALSE(Stored().contains("root:"));
    // An endless chain stops after the few hops that are followed.
    EXPECT_LE(Simulator().RequestLog().size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Targets, DownloaderRedirectRefusalTest,
                         testing::Values(RedirectCase{"LocalFile", "file:///etc/passwd"},
                                         RedirectCase{"OtherProtocol", "ftp://www.varnelo.example/x.xml"},
                                         RedirectCase{"EndlessChain", ""}),
                         [](const testing::TestParamInfo<RedirectCase>& info) {
                             return std::string(info.param.name);
                         });

// Download reports success for an error status; the stored body is whatever the server sent, and
// judging it is left to the manifest reader.
TEST_F(DownloaderTest, AnErrorPageIsStoredLikeAnyOtherBody) {
    Simulator().SetFault("kind=manifest&status=404&body=gone");
    EXPECT_TRUE(TDownloader().Download(ManifestAddress, Target()));
    EXPECT_EQ(Stored().toStdString(), "gone");
}

// The old file is far longer than the new body, so any leftover tail would show if the file were
// not replaced.
TEST_F(DownloaderTest, AnExistingFileIsReplaced) {
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    Simulator().SetFault("kind=manifest&body=short");
    EXPECT_TRUE(TDownloader().Download(ManifestAddress, Target()));
    EXPECT_EQ(Stored().toStdString(), "short");
}

struct FailureCase {
    const char* name;
    std::string faultQuery;
};

class DownloaderFailureTest : public DownloaderTest, public testing::WithParamInterface<FailureCase> {};

// Whatever stays on disk after a failure is at most MaximumDownloadSize bytes, even for the padded
// reply.
TEST_P(DownloaderFailureTest, ReportsFailure) {
    Simulator().SetFault("kind=manifest&" + GetParam().faultQuery);
    EXPECT_FALSE(TDownloader().Download(ManifestAddress, Target()));
    EXPECT_LE(Stored().size(), MaximumDownloadSize);
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloaderFailureTest,
                         testing::Values(FailureCase{"EmptyBody", "empty=1"}, FailureCase{"Reset", "reset=1"},
                                         FailureCase{"CutShort", "drop_after=40"},
                                         FailureCase{"LargerThanTheLimit", "pad_after=2000000"}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DownloaderTest, AnUnreachableServerIsAFailure) {
    // An unusable proxy address overrides the one from SetUp for this test only, so the connection
    // itself fails.
    ScopedEnvironment noProxy("http_proxy", "http://127.0.0.1:1");
    EXPECT_FALSE(TDownloader().Download(ManifestAddress, Target()));
}

TEST_F(DownloaderTest, ACancelledTransferEndsAsFailed) {
    Simulator().SetFault("kind=manifest&stall=120");
    // The flag is already set before Download starts, so the transfer ends as failed instead of
    // waiting out the 120-second stall.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(TDownloader(&cancel).Download(ManifestAddress, Target()));
}

// The target is created before any request is sent, so a missing folder fails with an empty
// request log.
TEST_F(DownloaderTest, AFileThatCannotBeCreatedIsAFailureWithoutARequest) {
    EXPECT_FALSE(
        TDownloader().Download(ManifestAddress, m_folder.filePath(QStringLiteral("no/such/folder/x"))));
    EXPECT_TRUE(Simulator().RequestLog().empty());
}

} // namespace
