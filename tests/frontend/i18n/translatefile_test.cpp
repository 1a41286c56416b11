// The shipped translation file: well-formed, all languages, and a text for every key in use.
#include "frontend/i18n/langfile.h"

#include <gtest/gtest.h>

namespace {

// A function-local static, so the file at SONVALE_TRANSLATE_FILE is loaded on the first call and
// shared by every test here.
const TLangFile& Shipped() {
    static const TLangFile file = TLangFile::Load(QStringLiteral(SONVALE_TRANSLATE_FILE));
    return file;
}

// The file must be read, and its parse must report no problems at all.
TEST(ShippedTranslationFile, ParsesWithoutProblems) {
    EXPECT_TRUE(Shipped().IsRead());
    EXPECT_TRUE(Shipped().Problems().isEmpty()) << Shipped().Problems().join(u'\n').toStdString();
}

// Language numbers are 1-based positions in Languages(), so number n is languages[n - 1]. The size
// must be exactly 10, so language 10 is at index 9. Numbers 6 to 8 are not checked.
TEST(ShippedTranslationFile, KeepsTheLanguageNumbersTheProgramReliesOn) {
    const QStringList& languages = Shipped().Languages();
    ASSERT_EQ(languages.size(), 10);
    const std::pair<int, const char*> fixed[] = {{1, "English"},  {2, "Deutsch"}, {3, "日本語"},
                                                 {4, "Français"}, {5, "Español"}, {9, "中文"},
                                                 {10, "Italiano"}};
    for (const auto& [number, name] : fixed) {
        EXPECT_EQ(languages[number - 1], QString::fromUtf8(name)) << "language " << number;
    }
}

// One section of the file and the IDS numbers taken from it.
struct KeySet {
    const char* section;
    std::vector<int> keys;
};

// Every key the windows and the run look up, by the table it belongs to.
const KeySet UsedKeys[] = {
    {"dmCommonData",
     {1,   10,  11,  12,  14,  17,  18,  21,  23,  24,  27,  41,  45,  69,  73,  80,  82,
      83,  84,  85,  86,  89,  90,  91,  99,  100, 101, 104, 105, 106, 107, 108, 109, 121, 124,
      125, 126, 127, 128, 134, 135, 136, 137, 138, 150, 151, 152, 153, 154, 155, 156, 157}},
    {"frmNameFormat", {1, 2, 3, 4, 5, 10}},
    {"frmOptions", {1}},
};

// Each number n becomes the key IDS_n in the Strings table. For example, 150 in dmCommonData is
// looked up as IDS_150. Both language 1 and language 2 must give a non-empty text. A missing
// section stops the test through ASSERT_NE.
TEST(ShippedTranslationFile, HasEnglishAndGermanForEveryKeyInUse) {
    for (const KeySet& set : UsedKeys) {
        const TLangSection* section = Shipped().Section(QString::fromLatin1(set.section));
        ASSERT_NE(section, nullptr) << set.section;
        for (int key : set.keys) {
            const QString name = QStringLiteral("IDS_%1").arg(key);
            for (int language : {1, 2}) {
                const auto text = section->Text(TLangTable::Strings, name, language);
                EXPECT_TRUE(text && !text->isEmpty())
                    << set.section << " " << name.toStdString() << " language " << language;
            }
        }
    }
}

// Every dialog caption name needs a non-empty text in every language, from 1 up to the size of
// Languages().
TEST(ShippedTranslationFile, HasEveryDialogCaptionInEveryLanguage) {
    const TLangSection* shared = Shipped().Section(QStringLiteral("dmCommonData"));
    ASSERT_NE(shared, nullptr);
    for (const char* name : {"Warning", "Error", "Information", "Confirm", "Yes", "No", "OK", "Cancel",
                             "Abort", "Retry", "Ignore", "All", "No To All", "Yes To All", "Help"}) {
        for (int language = 1; language <= Shipped().Languages().size(); ++language) {
            const auto text = shared->Text(TLangTable::Dialogs, QString::fromLatin1(name), language);
            EXPECT_TRUE(text && !text->isEmpty()) << name << " language " << language;
        }
    }
}

// The file's language 1 captions must equal the built-in ones used when no file is loaded. For
// example, "No To All" must be "N&o to All".
TEST(ShippedTranslationFile, EnglishDialogCaptionsMatchTheBuiltInOnes) {
    const TLangSection* shared = Shipped().Section(QStringLiteral("dmCommonData"));
    ASSERT_NE(shared, nullptr);
    const std::pair<const char*, const char*> english[] = {{"Warning", "Warning"},
                                                           {"Error", "Error"},
                                                           {"Information", "Information"},
                                                           {"Confirm", "Confirm"},
                                                           {"Yes", "&Yes"},
                                                           {"No", "&No"},
                                                           {"OK", "OK"},
                                                           {"Cancel", "Cancel"},
                                                           {"Abort", "&Abort"},
                                                           {"Retry", "&Retry"},
                                                           {"Ignore", "&Ignore"},
                                                           {"All", "&All"},
                                                           {"No To All", "N&o to All"},
                                                           {"Yes To All", "Yes to &All"},
                                                           {"Help", "&Help"}};
    for (const auto& [name, text] : english) {
        EXPECT_EQ(shared->Text(TLangTable::Dialogs, QString::fromLatin1(name), 1), QString::fromLatin1(text))
            << name;
    }
    // IDS_1 must also match the built-in text that the shared translator falls back to.
    EXPECT_EQ(shared->Text(TLangTable::Strings, QStringLiteral("IDS_1"), 1),
              QStringLiteral("We recommend to try another program."));
}

} // namespace
