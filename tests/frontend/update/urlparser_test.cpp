// How the downloader splits an address into host and path.
#include "frontend/update/urlparser.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the address given to TURLParser, the host and path it must yield, and a
// name that becomes the suffix of the generated test's name.
struct AddressCase {
    const char* name;
    QString address;
    QString host;
    QString path;
};

class URLParserTest : public testing::TestWithParam<AddressCase> {};

// Compares through toStdString so that a failure prints readable text; the first check also
// requires url to hold the address unchanged.
TEST_P(URLParserTest, SplitsHostAndPath) {
    const TURLParser parser(GetParam().address);
    EXPECT_EQ(parser.url.toStdString(), GetParam().address.toStdString());
    EXPECT_EQ(parser.Host.toStdString(), GetParam().host.toStdString());
    EXPECT_EQ(parser.Path.toStdString(), GetParam().path.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, URLParserTest,
    testing::Values(
        AddressCase{"PathWithQuery", QStringLiteral("http://host/a/b.xml?x=1"), QStringLiteral("host"),
                    QStringLiteral("/a/b.xml?x=1")},
        AddressCase{"HostOnly", QStringLiteral("host"), QStringLiteral("host"), QStringLiteral("/")},
        AddressCase{"SchemeAndHost", QStringLiteral("http://www.varnelo.example"),
                    QStringLiteral("www.varnelo.example"), QStringLiteral("/")},
        AddressCase{"TrailingSlash", QStringLiteral("http://www.varnelo.example/"),
                    QStringLiteral("www.varnelo.example"), QStringLiteral("/")},
        AddressCase{"NoSchemeWithPath", QStringLiteral("www.varnelo.example/update/VRNUpdate.xml"),
                    QStringLiteral("www.varnelo.example"), QStringLiteral("/update/VRNUpdate.xml")},
        // A path-only address keeps all as host: its first "/" is its first character.
        AddressCase{"PathOnly", QStringLiteral("/update/VRNUpdate.xml"),
                    QStringLiteral("/update/VRNUpdate.xml"), QStringLiteral("/")},
        AddressCase{"PortStaysInHost", QStringLiteral("http://host:8080/x"), QStringLiteral("host:8080"),
                    QStringLiteral("/x")},
        AddressCase{"OnlyFirstSchemeMarkCounts", QStringLiteral("http://host/r?u=ftp://other/y"),
                    QStringLiteral("host"), QStringLiteral("/r?u=ftp://other/y")},
        AddressCase{"Empty", QString(), QString(), QStringLiteral("/")}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

} // namespace
