// The naming pattern, the cleaning rule, the folder-entry rules and the numbering of output files.
#include "frontend/conversion/outputname.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <locale.h>

namespace {

// Checks the pure naming rules: building a name from the pattern's parts, replacing characters a
// file name cannot hold, mending leading dots, cutting to a byte limit, and numbering paths in a
// temporary folder so none is overwritten. The pattern and cleaning cases are tables run by
// parameterized suites named after each row; the locale tests switch the thread's locale with
// ThreadLocale, since the cleaning follows the character set. Fitting and unique-path tests count
// bytes in the file system's encoding with Bytes and compare them with MaxFileNameBytes.
struct ComposeCase {
    const char* name;
    TNamePattern pattern;
    QString title;
    QString expected;
};

std::optional<QString> Separator(const char* text) {
    return QString::fromUtf8(text);
}

// A fixed date text keeps the expected names stable; its slashes are left as they are.
const QString Date = QStringLiteral("12/31/2009");

class ComposeOutputNameTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeOutputNameTest, JoinsThePartsWithTheSeparator) {
    const ComposeCase& c = GetParam();
    EXPECT_EQ(ComposeOutputName(c.pattern, c.title, Date), c.expected);
}

// The pattern fields here, as the rows use them, are prefix, whether the title is used, whether
// the date is used, postfix and separator. Empty parts are skipped, so "a" with an empty title
// gives "a" and not "a_". With none chosen the title alone is the name, and with no separator the
// result is empty.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ComposeOutputNameTest,
    testing::Values(
        ComposeCase{"TitleOnly", {{}, true, false, {}, Separator("_")}, "Song", "Song"},
        ComposeCase{
            "PrefixTitlePostfix", {"My", true, false, "Live", Separator("-")}, "Song", "My-Song-Live"},
        ComposeCase{"EmptyTitleKeepsThePrefix", {"a", true, false, {}, Separator("_")}, "", "a"},
        ComposeCase{"DateAlone", {{}, false, true, {}, Separator("_")}, "Song", "12/31/2009"},
        ComposeCase{"PrefixTitleDate", {"p", true, true, {}, Separator(" ")}, "Song", "p Song 12/31/2009"},
        ComposeCase{"PostfixWithoutTitle", {{}, false, false, "Live", Separator(".")}, "Song", "Live"},
        ComposeCase{"NothingChosenGivesTheTitle", {{}, false, false, {}, Separator("_")}, "Song", "Song"},
        ComposeCase{"CommaSeparator", {"a", true, false, {}, Separator(",")}, "b", "a,b"},
        ComposeCase{"NoSeparatorSelected", {"My", true, true, "Live", std::nullopt}, "Song", ""}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

/// Switches the calling thread's locale, which the ANSI character set follows.
class ThreadLocale {
public:
    // If the locale cannot be made, nothing is switched and Active reports it, so the test stops
    // instead of running under the wrong character set.
    explicit ThreadLocale(const char* name) : m_locale(newlocale(LC_ALL_MASK, name, nullptr)) {
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    // The previous locale is restored before the new one is freed, so the thread never uses a
    // freed locale.
    ~ThreadLocale() {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    // Copying is forbidden, since a copy would restore and free the same locale twice.
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    bool Active() const { return m_locale != nullptr; }

private:
    locale_t m_locale;
    locale_t m_previous = nullptr;
};

struct CleanCase {
    const char* name;
    QString text;
    QString expected;
};

class MakeSafeFileNameTest : public testing::TestWithParam<CleanCase> {};

TEST_P(MakeSafeFileNameTest, MapsTheCharactersByTheTable) {
    // A UTF-8 locale lets every character be expressed, so only the table's replacements show up.
    const ThreadLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.Active());
    EXPECT_EQ(MakeSafeFileName(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Characters, MakeSafeFileNameTest,
                         testing::Values(CleanCase{"ColonAndQuestionMark", "A: B?", "A- B."},
                                         CleanCase{"PathAndShellCharacters", "a/b\\c|d*e>f<g",
                                                   "a_b_c_d_e_f_g"},
                                         CleanCase{"DoubleQuote", "say \"hi\"", "say 'hi'"},
                                         CleanCase{"CommaSeparatorBecomesADot", "a,b", "a.b"},
                                         CleanCase{"ShortDate", "12/31/2009", "12_31_2009"},
                                         CleanCase{"OtherCharactersStay", "Grüße & 日本 (live) [HD] #1 ~%",
                                                   "Grüße & 日本 (live) [HD] #1 ~%"},
                                         CleanCase{"NoLengthLimit", QString(400, u'x'), QString(400, u'x')},
                                         CleanCase{"Empty", "", ""}),
                         [](const testing::TestParamInfo<CleanCase>& info) { return info.param.name; });

// Each character the plain "C" character set cannot express becomes one dot: four characters give
// four dots. In "Café: 1" the é becomes a dot and the colon, as always, a dash.
TEST(MakeSafeFileName, ScriptsTheAnsiCharacterSetCannotExpressBecomeDots) {
    const ThreadLocale ascii("C");
    ASSERT_TRUE(ascii.Active());
    EXPECT_EQ(MakeSafeFileName(QStringLiteral("日本の歌")), QStringLiteral("...."));
    EXPECT_EQ(MakeSafeFileName(QStringLiteral("Café: 1")), QStringLiteral("Caf.- 1"));
}

struct DotsCase {
    const char* name;
    QString text;
    QString expected;
};

class MendLeadingDotsTest : public testing::TestWithParam<DotsCase> {};

TEST_P(MendLeadingDotsTest, KeepsTheNameVisibleAndInsideItsFolder) {
    EXPECT_EQ(MendLeadingDots(GetParam().text), GetParam().expected);
}

// Only the run of dots at the very start is replaced, one "_" per dot. In ".._.._AC_DC" the two
// leading dots change and the later ".." stays, because the first "_" ends the run.
INSTANTIATE_TEST_SUITE_P(Names, MendLeadingDotsTest,
                         testing::Values(DotsCase{"OneDot", ".", "_"}, DotsCase{"TwoDots", "..", "__"},
                                         DotsCase{"ManyDots", ".....", "_____"},
                                         DotsCase{"LeadingDots", "...And Justice for All",
                                                  "___And Justice for All"},
                                         DotsCase{"CleanedPath", ".._.._AC_DC", "___.._AC_DC"},
                                         DotsCase{"OneLeadingDot", ".hidden.mp3", "_hidden.mp3"},
                                         DotsCase{"DotsAroundText", "a..b..", "a..b.."},
                                         DotsCase{"Empty", "", ""}, DotsCase{"Plain", "Song", "Song"}),
                         [](const testing::TestParamInfo<DotsCase>& info) { return info.param.name; });

// Counts bytes as the file name will be written, through QFile::encodeName, not in UTF-16 units.
int Bytes(const QString& text) {
    return static_cast<int>(QFile::encodeName(text).size());
}

TEST(FitFileName, CutsAtACharacterBoundaryWithinTheByteLimit) {
    // 100 two-byte letters, 100 three-byte ones and 30 four-byte ones: 800 bytes.
    const QString title =
        QString(100, QChar(0x00FC)) + QString(100, QChar(0x65E5)) + QString::fromUtf8("🎵").repeated(30);
    const QString fitted = FitFileName(title, 4);
    EXPECT_LE(Bytes(fitted), MaxFileNameBytes - 4);
    // The widest character takes four bytes, so a cut on a character boundary loses fewer than
    // four; the name stays between limit − 8 and limit − 4.
    EXPECT_GT(Bytes(fitted), MaxFileNameBytes - 4 - 4);
    EXPECT_TRUE(title.startsWith(fitted));
    // The last unit must not be half of a surrogate pair.
    EXPECT_FALSE(fitted.back().isHighSurrogate());
    // Nothing is lost by the cut but whole characters.
    EXPECT_EQ(QString::fromUtf8(QFile::encodeName(fitted)), fitted);
}

TEST(FitFileName, NeverSplitsALetterFromItsAccentNorASurrogatePair) {
    const QString accented = QString(126, u'a') + QStringLiteral("e\u0301") + QStringLiteral("e\u0301");
    // 126 + 3 + 3 bytes; with 124 reserved only 131 fit, which would cut the second accent off.
    EXPECT_EQ(FitFileName(accented, 124), QString(126, u'a') + QStringLiteral("e\u0301"));
    const QString notes = QString(253, u'a') + QString::fromUtf8("🎵");
    // 253 letters plus a four-byte note are over the limit, so the whole note goes instead of half
    // of its pair.
    EXPECT_EQ(FitFileName(notes), QString(253, u'a'));
}

TEST(FitFileName, LeavesShortNamesAlone) {
    EXPECT_EQ(FitFileName(QStringLiteral("Song"), 4), QStringLiteral("Song"));
    // 251 bytes plus the 4 reserved still fit, so nothing is cut.
    EXPECT_EQ(FitFileName(QString(251, u'x'), 4), QString(251, u'x'));
}

class MakeUniqueOutputPathTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString Folder() const { return m_folder.path(); }
    void Create(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

private:
    QTemporaryDir m_folder;
};

TEST_F(MakeUniqueOutputPathTest, NumbersFromTheBaseNameAndNeverOverwrites) {
    // A free name is used as it is, with no number.
    const QString first = MakeUniqueOutputPath(QStringLiteral("x"), Folder(), QStringLiteral(".mp3"));
    EXPECT_EQ(first, Folder() + QStringLiteral("/x.mp3"));
    Create(first);
    // A trailing slash on the folder must not give a doubled "/" in the path.
    const QString second = MakeUniqueOutputPath(QStringLiteral("x"), Folder() + u'/', QStringLiteral(".mp3"));
    EXPECT_EQ(second, Folder() + QStringLiteral("/x_1.mp3"));
    Create(second);
    // Numbering starts again from the base name: with x and x_1 taken the result is x_2, not
    // x_1_1.
    EXPECT_EQ(MakeUniqueOutputPath(QStringLiteral("x"), Folder(), QStringLiteral(".mp3")),
              Folder() + QStringLiteral("/x_2.mp3"));
    // Another extension is another name.
    EXPECT_EQ(MakeUniqueOutputPath(QStringLiteral("x"), Folder(), QStringLiteral(".wav")),
              Folder() + QStringLiteral("/x.wav"));
}

TEST_F(MakeUniqueOutputPathTest, AnEmptyNameGivesTheBareExtensionThenNumbers) {
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // An empty name is not replaced; the first path is just the extension, then numbers follow
        // the same way.
        const QString path = MakeUniqueOutputPath(QString(), Folder(), QStringLiteral(".mp3"));
        names << QFileInfo(path).fileName();
        Create(path);
    }
    EXPECT_EQ(names, (QStringList{".mp3", "_1.mp3", "_2.mp3"}));
}

TEST_F(MakeUniqueOutputPathTest, AFolderOrLinkOfTheNameCountsAsTaken) {
    // A folder called x.mp3 and a link x_1.mp3 pointing at nothing both count as taken, so the
    // next name is x_2.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("x.mp3")));
    ASSERT_TRUE(QFile::link(Folder() + QStringLiteral("/nowhere"), Folder() + QStringLiteral("/x_1.mp3")));
    EXPECT_EQ(MakeUniqueOutputPath(QStringLiteral("x"), Folder(), QStringLiteral(".mp3")),
              Folder() + QStringLiteral("/x_2.mp3"));
}

TEST_F(MakeUniqueOutputPathTest, LongNamesAreCutSoThatSuffixAndExtensionFit) {
    // 300 two-byte letters, 600 bytes, are far over the limit.
    const QString title = QString(300, QChar(0x00E9));
    QString previous;
    // Twelve rounds go up to two-digit suffixes, so the cut has to leave more room for "_10.mp3"
    // and "_11.mp3" than for the shorter ones.
    for (int i = 0; i < 12; ++i) {
        const QString path = MakeUniqueOutputPath(title, Folder(), QStringLiteral(".mp3"));
        const QString name = QFileInfo(path).fileName();
        EXPECT_LE(Bytes(name), MaxFileNameBytes) << name.toStdString();
        EXPECT_TRUE(name.endsWith(i == 0 ? QStringLiteral(".mp3") : QStringLiteral("_%1.mp3").arg(i)));
        Create(path);
        // Making the file shows that the name is really accepted by the file system, not only
        // within the counted limit.
        EXPECT_TRUE(QFileInfo::exists(path)) << "the file system refused " << name.toStdString();
        EXPECT_NE(path, previous);
        previous = path;
    }
}

} // namespace
