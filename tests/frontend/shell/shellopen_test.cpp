// Which address a shell target opens.
#include "frontend/shell/shellopen.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

struct TargetCase {
    const char* name;
    QString target;
    QString url;
};

void PrintTo(const TargetCase& c, std::ostream* out) {
    *out << c.name;
}

class ShellTargetUrlTest : public testing::TestWithParam<TargetCase> {};

TEST_P(ShellTargetUrlTest, KeepsAddressesAndTurnsPathsIntoFileAddresses) {
    EXPECT_EQ(ShellTargetUrl(GetParam().target).toString().toStdString(), GetParam().url.toStdString());
}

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

} // namespace
