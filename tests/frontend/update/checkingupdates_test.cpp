// The update check against the simulated maker's server: when it asks, what it stores, what
// it leaves behind, and how it ends when the program does.
#include "frontend/update/checkingupdates.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <list>
#include <optional>
#include <vector>

#include "frontend/i18n/messagedlg.h"
#include "frontend/settings/regedit.h"
#include "frontend/settings/settingvalues.h"
#include "frontend/update/updatecheck.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/sitesimulatortest.h"
#include "tests/support/temporaryregistry.h"

namespace {

// The product's settings key, converted once from its UTF-16 constant; every integer this fixture
// reads or writes lives under it in HKEY_CURRENT_USER.
const QString ProductKey = QString::fromUtf16(settings::ProductKey);
// The version this test program's own version resource carries (see CMakeLists.txt); the
// default scenario lists the same for product 19.
const QString OwnVersion = QStringLiteral("2.4.1.50");
// These three texts are compared exactly with recorded dialogs: the notice for a manual check that
// found nothing newer, the message after a failed or unusable check, and the offer of a newer
// version.
const QString NoticeText = QStringLiteral("There is no newer version of the program at the moment.");
const QString UnreadableText = QStringLiteral(
    "The update information could not be read. Please check your Internet connection and try again later.");
const QString OfferText =
    QStringLiteral("A new version of the program is available. Do you want to open its download page?");

/// The bytes of a literal, with its inner 0 bytes but without the final one.
template <std::size_t N> QByteArray Bytes(const char (&text)[N]) {
    // N counts the literal's terminating zero, so N - 1 keeps embedded zero bytes that a C-string
    // constructor would stop at. For example, Bytes("a\0b\0\0") is five bytes.
    return QByteArray(text, N - 1);
}

qint32 Today() {
    // Whole days from the fixed day in the code to today; the stored last-check value must equal
    // this after a check, so the check stores days on the same scale.
    return static_cast<qint32>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
}

/// Receives the addresses the program would open in the browser.
class OpenedAddresses : public QObject {
    Q_OBJECT

public:
    // Appended in order by Open, so a test can count and inspect each address the program tried to
    // open.
    std::vector<QUrl> urls;

public Q_SLOTS:
    // Invoked by QDesktopServices through the slot name "Open" given in SetUp, so it must stay a
    // slot with this signature.
    void Open(const QUrl& url) { urls.push_back(url); }
};

// One recorded message-dialog request; the answerer installed in SetUp appends one of these
// instead of showing a dialog.
struct ShownDialog {
    TMsgDlgType type;
    QString text;
    TMsgDlgButtons buttons;
};

/// A manifest scenario: count versions "1.0.0.n", entry 19 (when present) replaced.
QByteArray ManifestScenario(const QString& version19, int count, const QJsonArray& keyRecords) {
    // Index 19 is the product number passed to StartUpdateCheck, so that entry is the version the
    // check compares. With count 19 or less the entry is absent; e.g. ManifestScenario(QString(),
    // 19, {}) gives indices 0..18 only.
    QJsonArray versions;
    for (int i = 0; i < count; ++i) {
        versions.append(i == 19 ? version19 : QStringLiteral("1.0.0.%1").arg(i));
    }
    const QJsonObject manifest{{QStringLiteral("versions"), versions},
                               {QStringLiteral("key_records"), keyRecords}};
    return QJsonDocument(QJsonObject{{QStringLiteral("manifest"), manifest}}).toJson(QJsonDocument::Compact);
}

// Posts the given text as the manifest body itself, for documents the versions/key_records form
// cannot express, such as broken XML or a DOCTYPE.
QByteArray RawManifestScenario(const QString& text) {
    const QJsonObject manifest{{QStringLiteral("raw"), text}};
    return QJsonDocument(QJsonObject{{QStringLiteral("manifest"), manifest}}).toJson(QJsonDocument::Compact);
}

class UpdateCheckTest : public testsupport::SiteSimulatorTest {
protected:
    // HOME points at a temporary folder, so the Documents folder and the downloaded manifest land
    // there, and every HTTP request goes through the simulator's proxy.
    // WithoutADocumentsFolderNothingIsFetched relies on HOME/.config being the configuration
    // folder read.
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        m_environment.emplace_back("HOME", QFile::encodeName(m_home.path()).constData());
        m_environment.emplace_back("XDG_CONFIG_HOME", nullptr);
        m_environment.emplace_back("http_proxy", ("http://" + Simulator().ProxyAddress()).c_str());
        m_environment.emplace_back("no_proxy", nullptr);
        m_environment.emplace_back("NO_PROXY", nullptr);
        m_registry.emplace();
        // Replaces real dialogs with a recorder that answers m_answer; the previous answerer is
        // kept so TearDown can put it back.
        m_previousAnswerer = SetMessageDlgAnswerer([this](const TMessageDlgRequest& request) {
            m_dialogs.push_back({request.type, request.text, request.buttons});
            return m_answer;
        });
        // Addresses with the http scheme that the program opens go to m_opened.Open instead of a
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_opened, "Open");
    }

    void TearDown() override {
        // Stops any check still running before the dialog answerer, URL handler and temporary
        // registry it uses are taken away.
        StopUpdateChecks();
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        SetMessageDlgAnswerer(m_previousAnswerer);
        RegistryCloseConnection();
        m_registry.reset();
        m_environment.clear();
    }

    // Replaces the simulator's scenario named manifest-test with the given JSON; anything but
    // status 200 fails the test with the reply body shown.
    void Serve(const QByteArray& scenario) {
        const testsupport::HttpReply reply =
            Simulator().ControlPost("/scenario?name=manifest-test", scenario.toStdString());
        ASSERT_EQ(reply.status, 200) << reply.body;
    }

    // Polls for up to 90 seconds while pumping the event loop, so events the checks post to this
    // thread are handled while waiting.
    static void WaitForChecks() {
        const QDeadlineTimer deadline(90000);
        while (UpdateChecksRunning() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        ASSERT_FALSE(UpdateChecksRunning());
    }

    // manual marks a check the user asked for. Per the tests below, it fetches even inside the
    // interval and reports its result in a dialog, while an automatic check stays silent.
    void RunCheck(bool manual) {
        StartUpdateCheck(19, ProductKey, manual);
        WaitForChecks();
    }

    // Where the check stores the downloaded manifest under the temporary HOME; most tests expect
    // it gone once the check ends.
    QString ManifestFile() const {
        return m_home.filePath(QStringLiteral("Documents/Varnelo/VRNUpdate.xml"));
    }

    static std::optional<qint32> StoredInteger(const settings::IntegerValue& value) {
        TRegedit store(ProductKey, HKEY_CURRENT_USER);
        // -12345 stands for "not stored", so a stored value of exactly -12345 would also read as
        // nullopt.
        const qint32 missing = -12345;
        const qint32 stored = store.ReadInteger(QString::fromUtf16(value.name), missing);
        return stored == missing ? std::nullopt : std::optional<qint32>(stored);
    }

    static void StoreInteger(const settings::IntegerValue& value, qint32 number) {
        TRegedit(ProductKey, HKEY_CURRENT_USER).WriteInteger(QString::fromUtf16(value.name), number);
    }

    /// The bytes of a key-record list; nothing when it was never stored.
    static std::optional<QByteArray> StoredKeyList(const char16_t* name) {
        // Reads the multi-string value raw through the registry API so its exact bytes, every zero
        // terminator included, can be compared. A missing key, a missing value or a value of
        // another type all give nullopt.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, settings::KeyListKey, KEY_READ, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        DWORD type = REG_NONE;
        DWORD size = 0;
        std::optional<QByteArray> data;
        if (RegQueryValueExW(key, name, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
            // The first query only reported the size in bytes; the buffer is sized to it and
            // filled by the second query.
            data.emplace(static_cast<qsizetype>(size), '\0');
            RegQueryValueExW(key, name, &type, data->data(), &size);
        }
        RegCloseKey(key);
        return data;
    }

    // Only requests the simulator logged with kind "manifest" are kept, so other traffic does not
    // change the counts.
    static std::vector<testsupport::SimulatorRequest> ManifestRequests() {
        std::vector<testsupport::SimulatorRequest> found;
        for (const testsupport::SimulatorRequest& request : Simulator().RequestLog()) {
            if (request.kind == "manifest") {
                found.push_back(request);
            }
        }
        return found;
    }

    QTemporaryDir m_home;
    std::list<ScopedEnvironment> m_environment;
    std::optional<TemporaryRegistry> m_registry;
    TMessageDlgAnswerer m_previousAnswerer;
    std::vector<ShownDialog> m_dialogs;
    TModalResult m_answer = mrNo;
    OpenedAddresses m_opened;
};

TEST_F(UpdateCheckTest, ANewerVersionIsOfferedAndYesOpensTheProductPage) {
    Serve(ManifestScenario(QStringLiteral("2.4.2.0"), 22, {}));
    m_answer = mrYes;
    RunCheck(false);

    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, TMsgDlgType::Confirmation);
    EXPECT_EQ(m_dialogs[0].text, OfferText);
    EXPECT_EQ(m_dialogs[0].buttons, mbYes | mbNo);
    ASSERT_EQ(m_opened.urls.size(), 1u);
    EXPECT_EQ(m_opened.urls[0].toString().toStdString(), "http://www.varnelo.example/products/sonvale.htm");

    const auto requests = ManifestRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "http://www.varnelo.example/update/VRNUpdate.xml");
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].Header("user-agent"), "Test");
    // The last-check day is written on success as well, which is what puts a following automatic
    // check inside the interval.
    EXPECT_EQ(StoredInteger(settings::LastUpdateCheck), Today());
    // Next is only ever written on a failure.
    EXPECT_EQ(StoredInteger(settings::UpdateCheckInterval), std::nullopt);
    // The downloaded file is deleted once it has been read successfully.
    EXPECT_FALSE(QFile::exists(ManifestFile()));
}

TEST_F(UpdateCheckTest, NoAnsweringTheOfferOpensNothing) {
    // A much higher version answered with No: the offer is shown, but no address is opened.
    Serve(ManifestScenario(QStringLiteral("3.0.0.0"), 22, {}));
    m_answer = mrNo;
    RunCheck(true);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].text, OfferText);
    EXPECT_TRUE(m_opened.urls.empty());
}

TEST_F(UpdateCheckTest, TheSameVersionAsksNothingAndAManualCheckInsideTheIntervalFetchesAgain) {
    // Without a Serve call the default scenario lists OwnVersion for product 19, so the versions
    // are equal and the automatic check stays silent.
    RunCheck(false);
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_EQ(ManifestRequests().size(), 1u);

    // The check just ran, so an automatic one falls inside the interval and fetches nothing;
    // one the user asks for fetches, and only then says that nothing is newer.
    Simulator().ClearLog();
    RunCheck(false);
    EXPECT_TRUE(Simulator().RequestLog().empty());
    RunCheck(true);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, TMsgDlgType::Information);
    EXPECT_EQ(m_dialogs[0].text, NoticeText);
    EXPECT_EQ(m_dialogs[0].buttons, TMsgDlgButtons(mbOK));
    EXPECT_EQ(ManifestRequests().size(), 1u);

    // Inside the interval, a server that fails is not taken for a current program.
    Simulator().SetFault("kind=manifest&status=404");
    m_dialogs.clear();
    // With the fault in place, the manual fetch fails even though the previous check succeeded, so
    // the user sees the unreadable message, not the notice.
    RunCheck(true);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].text, UnreadableText);
}

TEST_F(UpdateCheckTest, AManualCheckThatFetchedTheSameVersionShowsTheNotice) {
    RunCheck(true);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].text, NoticeText);
    EXPECT_EQ(ManifestRequests().size(), 1u);
}

TEST_F(UpdateCheckTest, KeyRecordsAreStoredWithTheirExactBytes) {
    // Records with and without a link, and a key with a non-ASCII character, exercise the stored
    // byte layout.
    const QJsonArray records{
        QJsonObject{{QStringLiteral("key"), QStringLiteral("VRN-KEY-\u00DC-1")},
                    {QStringLiteral("link"), QStringLiteral("http://www.varnelo.example/a.htm")}},
        QJsonObject{{QStringLiteral("key"), QStringLiteral("VRN-KEY-2")}},
        QJsonObject{{QStringLiteral("key"), QStringLiteral("VRN-KEY-3")},
                    {QStringLiteral("link"), QStringLiteral("l3")}}};
    Serve(ManifestScenario(OwnVersion, 22, records));
    RunCheck(false);
    // Each entry ends in a zero byte and the whole list in one more. A record without a link keeps
    // its place as an empty entry (the two zeros in a row in Links), so keys and links stay
    // aligned by index.
    EXPECT_EQ(StoredKeyList(u"Keys"), Bytes("VRN-KEY-\xDC-1\0VRN-KEY-2\0VRN-KEY-3\0\0"));
    EXPECT_EQ(StoredKeyList(u"Links"), Bytes("http://www.varnelo.example/a.htm\0\0l3\0\0"));
}

TEST_F(UpdateCheckTest, AManifestWithoutKeyRecordsStoresEmptyLists) {
    Serve(ManifestScenario(OwnVersion, 22, {}));
    RunCheck(false);
    // With no records, each list is only the final zero byte.
    EXPECT_EQ(StoredKeyList(u"Keys"), QByteArray(1, '\0'));
    EXPECT_EQ(StoredKeyList(u"Links"), QByteArray(1, '\0'));
}

// One failed-manifest scenario. Either the raw body or the fault rule may be empty, and fileKept
// says whether the downloaded file remains afterwards.
struct FailureCase {
    const char* name;
    QString rawManifest;    ///< served as the manifest when not empty
    std::string faultQuery; ///< a fault rule on the manifest when not empty
    bool fileKept;
};

class UpdateCheckFailureTest : public UpdateCheckTest, public testing::WithParamInterface<FailureCase> {};

// Every case gets the same result: interval 1, last check today, one unreadable message and no key
// list. Only whether the file remains differs.
TEST_P(UpdateCheckFailureTest, MakesTheNextCheckDailyAndSaysTheInformationCouldNotBeRead) {
    if (!GetParam().rawManifest.isEmpty()) {
        Serve(RawManifestScenario(GetParam().rawManifest));
    }
    if (!GetParam().faultQuery.empty()) {
        Simulator().SetFault("kind=manifest&" + GetParam().faultQuery);
    }
    RunCheck(true);
    EXPECT_EQ(StoredInteger(settings::UpdateCheckInterval), 1);
    EXPECT_EQ(StoredInteger(settings::LastUpdateCheck), Today());
    // A manual check whose fetch failed never claims that there is no newer version.
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].type, TMsgDlgType::Information);
    EXPECT_EQ(m_dialogs[0].text, UnreadableText);
    // fileKept is true only for AnotherRoot, whose body is well-formed XML with a different
    // document element.
    EXPECT_EQ(QFile::exists(ManifestFile()), GetParam().fileKept);
    // Nothing of a failed manifest is stored.
    EXPECT_EQ(StoredKeyList(u"Keys"), std::nullopt);
}

// Malformed XML, another root, an error status, an empty body, a reset, a truncated body, a
// DOCTYPE, and a body padded past the size limit; each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(
    Manifests, UpdateCheckFailureTest,
    testing::Values(
        FailureCase{
            "Malformed", QStringLiteral("<VRNUpdate><Versions><Version>9.9.9.9</Version>"), {}, false},
        FailureCase{"AnotherRoot",
                    QStringLiteral("<Update><Versions><Version>9.9.9.9</Version></Versions></Update>"),
                    {},
                    true},
        FailureCase{"NotFoundPage", {}, "status=404", false}, FailureCase{"EmptyBody", {}, "empty=1", false},
        FailureCase{"ConnectionReset", {}, "reset=1", false},
        FailureCase{"CutShort", {}, "drop_after=40", false},
        FailureCase{"Doctype",
                    QStringLiteral("<!DOCTYPE VRNUpdate [<!ENTITY v \"9.9.9.9\">]><VRNUpdate><Versions>"
                                   "<Version>&v;</Version></Versions></VRNUpdate>"),
                    {},
                    false},
        FailureCase{"Huge", {}, "pad_after=2000000", false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Versions with three parts, with a letter, or with no entry at index 19 all count as unusable.
// The key lists are still stored (empty here) and the last check is set to today, but unlike a
// failed fetch the interval is left unwritten.
TEST_F(UpdateCheckTest, AnUnusableVersionIsUnreadableInformationAfterStoringTheKeys) {
    for (const QByteArray& scenario :
         {ManifestScenario(QStringLiteral("2.4.1"), 22, {}),
          ManifestScenario(QStringLiteral("2.4.1.6a"), 22, {}), ManifestScenario(QString(), 19, {})}) {
        SCOPED_TRACE(scenario.toStdString());
        Serve(scenario);
        // Setting the last check to day 0 puts the automatic run outside the interval, so it
        // fetches on every pass of the loop.
        StoreInteger(settings::LastUpdateCheck, 0);
        m_dialogs.clear();
        RunCheck(false);
        EXPECT_TRUE(m_dialogs.empty()); // an automatic check says nothing
        RunCheck(true);
        ASSERT_EQ(m_dialogs.size(), 1u);
        EXPECT_EQ(m_dialogs[0].text, UnreadableText);
        EXPECT_EQ(StoredInteger(settings::LastUpdateCheck), Today());
        EXPECT_EQ(StoredInteger(settings::UpdateCheckInterval), std::nullopt);
        EXPECT_EQ(StoredKeyList(u"Keys"), QByteArray(1, '\0'));
        EXPECT_FALSE(QFile::exists(ManifestFile()));
    }
}

TEST_F(UpdateCheckTest, TheIntervalCountsDaysInEitherDirection) {
    // lastOffset is days from today to the stored last check, and next is the stored interval. The
    // cases show that the distance is counted without sign and a fetch happens once it reaches the
    // interval: 6 days back or ahead with 7 skips, 7 back and 8 ahead fetch, interval 0 always
    // fetches, interval 1 on the same day does not.
    struct Case {
        qint32 lastOffset;
        qint32 next;
        bool fetches;
    };
    for (const Case c : {Case{-6, 7, false}, Case{-7, 7, true}, Case{6, 7, false}, Case{8, 7, true},
                         Case{0, 0, true}, Case{0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "last " << c.lastOffset << " next " << c.next);
        StoreInteger(settings::LastUpdateCheck, Today() + c.lastOffset);
        StoreInteger(settings::UpdateCheckInterval, c.next);
        Simulator().ClearLog();
        RunCheck(false);
        EXPECT_EQ(ManifestRequests().size(), c.fetches ? 1u : 0u);
    }
}

TEST_F(UpdateCheckTest, WithoutADocumentsFolderNothingIsFetched) {
    // A user-dirs entry set to the home folder itself means: no Documents folder.
    ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral(".config")));
    // This user-dirs file is read because HOME/.config is the configuration folder set up in
    // SetUp.
    QFile dirs(m_home.filePath(QStringLiteral(".config/user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    dirs.close();
    // Nothing is fetched, yet the outcome counts as a failure: the interval becomes 1 and the
    // unreadable message is shown.
    RunCheck(true);
    EXPECT_TRUE(ManifestRequests().empty());
    EXPECT_EQ(StoredInteger(settings::UpdateCheckInterval), 1);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].text, UnreadableText);
}

TEST_F(UpdateCheckTest, TwoChecksAtOnceEachReadAWholeManifest) {
    // Both fetch, whichever finishes first.
    StoreInteger(settings::UpdateCheckInterval, 0);
    StartUpdateCheck(19, ProductKey, true);
    StartUpdateCheck(19, ProductKey, true);
    WaitForChecks();
    EXPECT_EQ(ManifestRequests().size(), 2u);
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[0].text, NoticeText);
    EXPECT_EQ(m_dialogs[1].text, NoticeText);
    // Neither deleted the file under the other's feet.
    EXPECT_EQ(StoredInteger(settings::UpdateCheckInterval), 0);
    // Both checks read the default scenario's two key records intact.
    EXPECT_EQ(StoredKeyList(u"Keys"), Bytes("VRN-KEY-ALPHA-0001\0VRN-KEY-BETA-0002\0\0"));
}

TEST_F(UpdateCheckTest, AStalledCheckEndsWhenTheProgramDoes) {
    // stall=120 holds the reply open longer than the 30-second wait below, so the check is still
    // running when StopUpdateChecks is called.
    Simulator().SetFault("kind=manifest&stall=120");
    StartUpdateCheck(19, ProductKey, true);
    const QDeadlineTimer deadline(30000);
    // Waits only until the request has reached the simulator, not for the check to end.
    while (ManifestRequests().empty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(ManifestRequests().empty());
    ASSERT_TRUE(UpdateChecksRunning());

    StopUpdateChecks();
    // StopUpdateChecks has returned with the check already ended, so no further waiting is needed
    // here.
    EXPECT_FALSE(UpdateChecksRunning());
    // A fetch cut short by the program's end is no failure of the server, and the user,
    // who is leaving, is told nothing.
    EXPECT_EQ(StoredInteger(settings::UpdateCheckInterval), std::nullopt);
    EXPECT_TRUE(m_dialogs.empty());
}

} // namespace

// The QApplication must exist before any test runs. The simulator environment is registered
// globally, so it is set up once before all tests; gtest takes ownership of the pointer.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new testsupport::SiteSimulatorEnvironment);
    return RUN_ALL_TESTS();
}

#include "checkingupdates_test.moc"
