// Language folders in the maker's web addresses.
#include "frontend/shell/languagepath.h"

#include <gtest/gtest.h>

namespace {

// name is only the test and print name; language is the number passed to AddLanguagePath.
struct PathCase {
    const char* name;
    const char* address;
    int language;
    const char* expected;
};

// gtest prints a failing parameter through this function, so a failure shows the case name and not
// raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class AddLanguagePathTest : public testing::TestWithParam<PathCase> {};

// Only languages 2, 4, 5 and 9 insert a folder (de, fr, es, cn). Any other number, 0 and negatives
// included, leaves the address unchanged.
TEST_P(AddLanguagePathTest, InsertsTheFolderAfterTheHost) {
    const PathCase& c = GetParam();
    EXPECT_EQ(AddLanguagePath(QString::fromLatin1(c.address), c.language).toStdString(), c.expected);
}

// One long path reused by every language case.
constexpr char Faq[] = "http://www.varnelo.example/guides/faq/YouTube-software-solutions.htm";

// The folder goes right after host and port. A bare host gets /de with no trailing slash, a query
// straight after the host keeps its ?, and without a scheme the first segment is taken as the
// host.
INSTANTIATE_TEST_SUITE_P(
    Languages, AddLanguagePathTest,
    testing::Values(
        PathCase{"English", Faq, 1, Faq},
        PathCase{"German", Faq, 2, "http://www.varnelo.example/de/guides/faq/YouTube-software-solutions.htm"},
        PathCase{"Japanese", Faq, 3, Faq},
        PathCase{"French", Faq, 4, "http://www.varnelo.example/fr/guides/faq/YouTube-software-solutions.htm"},
        PathCase{"Spanish", Faq, 5,
                 "http://www.varnelo.example/es/guides/faq/YouTube-software-solutions.htm"},
        PathCase{"Six", Faq, 6, Faq}, PathCase{"Seven", Faq, 7, Faq}, PathCase{"Eight", Faq, 8, Faq},
        PathCase{"Chinese", Faq, 9,
                 "http://www.varnelo.example/cn/guides/faq/YouTube-software-solutions.htm"},
        PathCase{"Italian", Faq, 10, Faq}, PathCase{"Zero", Faq, 0, Faq}, PathCase{"Negative", Faq, -2, Faq},
        PathCase{"HostOnly", "http://www.varnelo.example", 2, "http://www.varnelo.example/de"},
        PathCase{"RootPath", "http://www.varnelo.example/", 4, "http://www.varnelo.example/fr/"},
        PathCase{"QueryWithoutPath", "http://www.varnelo.example?p=1", 5,
                 "http://www.varnelo.example/es?p=1"},
        PathCase{"WithPort", "http://www.varnelo.example:8080/a", 9, "http://www.varnelo.example:8080/cn/a"},
        PathCase{"NoScheme", "www.varnelo.example/a", 2, "www.varnelo.example/de/a"}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

} // namespace
