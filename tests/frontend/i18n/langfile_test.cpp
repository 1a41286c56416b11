// Parsing of the translation file: texts, escapes, and defects that cost one line only.
#include "frontend/i18n/langfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Lines starting with '#' or ';' are comments, and [Languages] numbers the languages. Each section
// holds entry lines made of a table and a key, which may contain spaces. Indented "number = text"
// lines follow, indented with spaces or tabs. Spaces right after '=' are dropped, as in "N&ein für
// alle".
const QByteArray GoodFile = R"(# a comment
; another comment
[Languages]
1 = English
2 = Deutsch

[dmCommonData]
strings IDS_10
    1 = Cancel
    2 = Abbrechen
dialogs No To All
    1 = N&o to All
    2 =   N&ein für alle
strings IDS_2
	1 = \sleading and trailing\s
	2 = two\nlines\tand a \\ backslash

[frmOptions]
captions TfrmOptions
    1 = Options
    2 = Optionen
captions lvFiles.Columns[1]
    2 = Typ:
)";

// The name passed to Parse is only used to label problems. A well-formed file is read with no
// problems, and its languages keep the order of the file.
TEST(LangFileParse, ReadsLanguagesInFileOrder) {
    const TLangFile file = TLangFile::Parse(GoodFile, QStringLiteral("test.sib"));
    EXPECT_TRUE(file.IsRead());
    EXPECT_TRUE(file.Problems().isEmpty()) << file.Problems().join(u'\n').toStdString();
    EXPECT_EQ(file.Languages(), (QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")}));
}

// A text is found only under its own section, table, key and language. A key given only for
// language 2 yields nothing for language 1, and an unknown section gives nullptr.
TEST(LangFileParse, KeepsTextsPerSectionTableKeyAndLanguage) {
    const TLangFile file = TLangFile::Parse(GoodFile, QStringLiteral("test.sib"));
    const TLangSection* shared = file.Section(QStringLiteral("dmCommonData"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Text(TLangTable::Strings, QStringLiteral("IDS_10"), 2), QStringLiteral("Abbrechen"));
    EXPECT_EQ(shared->Text(TLangTable::Dialogs, QStringLiteral("No To All"), 2),
              QString::fromUtf8("N&ein für alle"));
    EXPECT_FALSE(shared->Text(TLangTable::Captions, QStringLiteral("IDS_10"), 2).has_value())
        << "tables are separate";
    const TLangSection* options = file.Section(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->Text(TLangTable::Strings, QStringLiteral("IDS_10"), 1).has_value())
        << "keys are local to their section";
    EXPECT_EQ(options->Text(TLangTable::Captions, QStringLiteral("lvFiles.Columns[1]"), 2),
              QStringLiteral("Typ:"));
    EXPECT_FALSE(options->Text(TLangTable::Captions, QStringLiteral("lvFiles.Columns[1]"), 1).has_value());
    EXPECT_EQ(file.Section(QStringLiteral("frmMain")), nullptr);
}

// "\s" is a space that survives the trimming around the text, and "\n", "\t" and "\\" become
// newline, tab and a single backslash.
TEST(LangFileParse, TurnsEscapesIntoCharacters) {
    const TLangFile file = TLangFile::Parse(GoodFile, QStringLiteral("test.sib"));
    const TLangSection* shared = file.Section(QStringLiteral("dmCommonData"));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Text(TLangTable::Strings, QStringLiteral("IDS_2"), 1),
              QStringLiteral(" leading and trailing "));
    EXPECT_EQ(shared->Text(TLangTable::Strings, QStringLiteral("IDS_2"), 2),
              QStringLiteral("two\nlines\tand a \\ backslash"));
}

// Whatever EscapeLangText writes must parse back to the same text. That includes leading spaces,
// control characters and a backslash followed by 'n'.
TEST(LangFileParse, EscapedTextsComeBackUnchangedThroughTheFile) {
    for (const QString& text : {QStringLiteral(" a\\b\nc\t "), QStringLiteral("plain"),
                                QStringLiteral("  two leading"), QStringLiteral("x \\n y")}) {
        const QByteArray source =
            "[Languages]\n1 = E\n[s]\nstrings IDS_1\n    1 = " + EscapeLangText(text).toUtf8() + "\n";
        const TLangFile file = TLangFile::Parse(source, QStringLiteral("round.sib"));
        EXPECT_TRUE(file.Problems().isEmpty()) << file.Problems().join(u'\n').toStdString();
        ASSERT_NE(file.Section(QStringLiteral("s")), nullptr);
        EXPECT_EQ(file.Section(QStringLiteral("s"))->Text(TLangTable::Strings, QStringLiteral("IDS_1"), 1),
                  text);
    }
}

// A UTF-8 byte order mark at the start and a CR before each LF are ignored.
TEST(LangFileParse, SkipsByteOrderMarkAndWindowsLineEnds) {
    const TLangFile file =
        TLangFile::Parse("\xEF\xBB\xBF[Languages]\r\n1 = English\r\n[x]\r\nstrings IDS_1\r\n    1 = One\r\n",
                         QStringLiteral("crlf.sib"));
    EXPECT_TRUE(file.Problems().isEmpty()) << file.Problems().join(u'\n').toStdString();
    ASSERT_NE(file.Section(QStringLiteral("x")), nullptr);
    EXPECT_EQ(file.Section(QStringLiteral("x"))->Text(TLangTable::Strings, QStringLiteral("IDS_1"), 1),
              QStringLiteral("One"));
}

struct DefectCase {
    const char* name;
    QByteArray badLines; // inserted as lines 4.. of a small file
    int line;            // the line the problem names
    const char* problemPart;
};

// Lets gtest print a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const DefectCase& c, std::ostream* out) {
    *out << c.name;
}

class LangFileDefect : public testing::TestWithParam<DefectCase> {};

// The IDS_99 entry after the bad lines must still parse, and exactly one problem may be reported,
// beginning with "bad.sib:" and the line number.
TEST_P(LangFileDefect, NamesTheLineAndKeepsTheOtherTexts) {
    const QByteArray text = "[Languages]\n1 = English\n[dmCommonData]\n" + GetParam().badLines +
                            "\nstrings IDS_99\n    1 = Still here\n";
    const TLangFile file = TLangFile::Parse(text, QStringLiteral("bad.sib"));
    ASSERT_EQ(file.Problems().size(), 1) << file.Problems().join(u'\n').toStdString();
    EXPECT_TRUE(file.Problems()[0].startsWith(QStringLiteral("bad.sib:%1: ").arg(GetParam().line)))
        << file.Problems()[0].toStdString();
    EXPECT_TRUE(file.Problems()[0].contains(QString::fromUtf8(GetParam().problemPart)))
        << file.Problems()[0].toStdString();
    ASSERT_NE(file.Section(QStringLiteral("dmCommonData")), nullptr);
    EXPECT_EQ(
        file.Section(QStringLiteral("dmCommonData"))->Text(TLangTable::Strings, QStringLiteral("IDS_99"), 1),
        QStringLiteral("Still here"));
}

INSTANTIATE_TEST_SUITE_P(
    Defects, LangFileDefect,
    testing::Values(
        DefectCase{"UnknownTable", "labels IDS_1\n    1 = x", 4, "unknown table \"labels\""},
        DefectCase{"EntryWithoutKey", "strings\n    1 = x", 4, "names no key"},
        DefectCase{"TextWithoutNumber", "strings IDS_1\n    one = x", 5, "language number = text"},
        DefectCase{"TextNotIndented", "strings IDS_1\n1 = x", 5, "must be indented"},
        DefectCase{"TextWithoutEntry", "    1 = orphan", 4, "needs an entry line"},
        DefectCase{"LanguageBeyondList", "strings IDS_1\n    3 = x", 5, "language 3 is not listed"},
        DefectCase{"UnknownEscape", "strings IDS_1\n    1 = a\\qb", 5, "unknown escape"},
        DefectCase{"RepeatedText", "strings IDS_1\n    1 = a\n    1 = b", 6, "already on line 5"},
        DefectCase{"BrokenHeader", "[dmCommonData\nstrings IDS_1\n    1 = x\n[dmCommonData]", 4,
                   "section header"},
        DefectCase{"InvalidUtf8", "strings IDS_1 \xC3\x28", 4, "not valid UTF-8"}),
    [](const testing::TestParamInfo<DefectCase>& info) { return std::string(info.param.name); });

// When a text is repeated, the later one is kept. An indent of a single space is enough.
TEST(LangFileParse, RepeatedTextUsesTheLaterOne) {
    const TLangFile file =
        TLangFile::Parse("[Languages]\n1 = E\n[s]\nstrings IDS_1\n 1 = a\n 1 = b\n", QStringLiteral("r.sib"));
    EXPECT_EQ(file.Section(QStringLiteral("s"))->Text(TLangTable::Strings, QStringLiteral("IDS_1"), 1),
              QStringLiteral("b"));
}

TEST(LangFileParse, TextOutsideAnySectionIsNamed) {
    const TLangFile file = TLangFile::Parse("strings IDS_1\n[Languages]\n1 = E\n", QStringLiteral("o.sib"));
    ASSERT_EQ(file.Problems().size(), 1);
    EXPECT_TRUE(file.Problems()[0].startsWith(QStringLiteral("o.sib:1: ")));
}

// A gap in the numbering gets a placeholder name, so Japanese stays at index 2, and the gap is
// reported once.
TEST(LangFileLanguages, GapInNumberingKeepsPositionsAndIsNamed) {
    const TLangFile file =
        TLangFile::Parse("[Languages]\n1 = English\n3 = Japanese\n", QStringLiteral("gap.sib"));
    EXPECT_EQ(file.Languages(), (QStringList{QStringLiteral("English"), QStringLiteral("Language N2"),
                                             QStringLiteral("Japanese")}));
    ASSERT_EQ(file.Problems().size(), 1);
    EXPECT_TRUE(file.Problems()[0].contains(QStringLiteral("language 2 is missing")));
}

// When a number is listed twice, the first name stays and the repeat is reported at its line, 3.
TEST(LangFileLanguages, ListedTwiceKeepsTheFirstName) {
    const TLangFile file =
        TLangFile::Parse("[Languages]\n1 = English\n1 = Other\n", QStringLiteral("twice.sib"));
    EXPECT_EQ(file.Languages(), QStringList{QStringLiteral("English")});
    ASSERT_EQ(file.Problems().size(), 1);
    EXPECT_TRUE(file.Problems()[0].startsWith(QStringLiteral("twice.sib:3: ")));
}

// Without a [Languages] section, Languages is empty and one of the problems says so. Other
// problems may be reported as well.
TEST(LangFileLanguages, FileWithoutLanguagesIsNamed) {
    const TLangFile file =
        TLangFile::Parse("[dmCommonData]\nstrings IDS_1\n    1 = x\n", QStringLiteral("n.sib"));
    EXPECT_TRUE(file.Languages().isEmpty());
    ASSERT_FALSE(file.Problems().isEmpty());
    EXPECT_TRUE(file.Problems().join(u'\n').contains(QStringLiteral("lists no languages")));
}

// A file that cannot be read holds no languages and reports one problem that contains its path.
TEST(LangFileLoad, UnreadableFileNamesThePathAndHoldsNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.sib"));
    const TLangFile file = TLangFile::Load(path);
    EXPECT_FALSE(file.IsRead());
    EXPECT_TRUE(file.Languages().isEmpty());
    ASSERT_EQ(file.Problems().size(), 1);
    EXPECT_TRUE(file.Problems()[0].contains(path));
}

} // namespace
