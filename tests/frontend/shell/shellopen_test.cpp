// Which address a shell target opens.
#include "frontend/shell/shellopen.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>
#include <string>

namespace {

// target is the text given to ShellTargetUrl; url is the expected toString() of the result.
struct TargetCase {
    const char* name;
    QString target;
    QString url;
};

// Makes failure output show the case name.
void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

class ShellTargetUrlTest : public testing::TestWithParam<TargetCase> {};

// Addresses with a scheme pass through unchanged, and absolute paths become file addresses whose
// blank stays unencoded in toString().
TEST_P(ShellTargetUrlTest, KeepsAddressesAndTurnsPathsIntoFileAddresses) {
    EXPECT_EQ(ShellTargetUrl(GetParam().target).toString().toStdString(), GetParam().url.toStdString());
}

// The RelativePath expectation reads QDir::currentPath() when the values are built, so it assumes
// the working directory does not change before the test runs.
INSTANTIATE_TEST_SUITE_P(
    Targets, ShellTargetUrlTest,
    testing::Values(TargetCase{"WebAddress", QStringLiteral("http://www.varnelo.example/de/guides/faq/x.htm"),
                               QStringLiteral("http://www.varnelo.example/de/guides/faq/x.htm")},
                    TargetCase{"SecureAddress", QStringLiteral("https://www.youtube.com/watch?v=abc"),
                               QStringLiteral("https://www.youtube.com/watch?v=abc")},
                    TargetCase{"MailAddress", QStringLiteral("mailto:support@varnelo.example"),
                               QStringLiteral("mailto:support@varnelo.example")},
                    TargetCase{"Folder", QStringLiteral("/home/user/Documents/Varnelo/Sonvale/"),
                               QStringLiteral("file:///home/user/Documents/Varnelo/Sonvale/")},
                    TargetCase{"FileWithBlank", QStringLiteral("/tmp/a song.mp3"),
                               QStringLiteral("file:///tmp/a song.mp3")},
                    TargetCase{"RelativePath", QStringLiteral("out/x.mp3"),
                               QStringLiteral("file://") + QDir::currentPath() +
                                   QStringLiteral("/out/x.mp3")}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// An empty url means WebAddressUrl must return no value.
struct WebAddressCase {
    const char* name;
    QString address;
    QString url; ///< empty: nothing may be opened
};

void PrintTo(const WebAddressCase& c, std::ostream* out) {
    *out << c.name;
}

class WebAddressUrlTest : public testing::TestWithParam<WebAddressCase> {};

// A missing optional becomes an empty string, so it matches the empty expectation of the refused
// cases.
TEST_P(WebAddressUrlTest, OpensOnlyHttpAndHttpsAddresses) {
    const std::optional<QUrl> url = WebAddressUrl(GetParam().address);
    EXPECT_EQ(url ? url->toString().toStdString() : std::string(), GetParam().url.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddressUrlTest,
    testing::Values(WebAddressCase{"Http", QStringLiteral("http://www.youtube.com/watch?v=abc"),
                                   QStringLiteral("http://www.youtube.com/watch?v=abc")},
                    WebAddressCase{"HttpsInCapitals", QStringLiteral("HTTPS://www.youtube.com/watch?v=abc"),
                                   QStringLiteral("https://www.youtube.com/watch?v=abc")},
                    WebAddressCase{"WithoutScheme", QStringLiteral("www.youtube.com/watch?v=abc"),
                                   QStringLiteral("http://www.youtube.com/watch?v=abc")},
                    WebAddressCase{"FileAddress", QStringLiteral("file:///etc/passwd"), QString()},
                    WebAddressCase{"FileAddressInCapitals", QStringLiteral("FILE:///etc/passwd"), QString()},
                    WebAddressCase{"Script", QStringLiteral("javascript:alert(1)"), QString()},
                    WebAddressCase{"OtherScheme", QStringLiteral("smb://server/share"), QString()},
                    WebAddressCase{"AbsolutePath", QStringLiteral("/etc/passwd"), QString()},
                    WebAddressCase{"HttpWithoutHost", QStringLiteral("http:///etc/passwd"), QString()},
                    WebAddressCase{"Empty", QString(), QString()}),
    [](const testing::TestParamInfo<WebAddressCase>& info) { return std::string(info.param.name); });

} // namespace
