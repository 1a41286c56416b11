// UTF-8/UTF-16 conversions and the locale-dependent ANSI code page.
#include "platform/text/text.h"

#include <clocale>
#include <gtest/gtest.h>
#include <locale.h>

namespace {

// name labels each instance through the lambda at the end of the instantiation; the string fields
// keep embedded NULs that a const char* would cut short.
struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string wide;
};

class Utf8ToWideTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWideTest, DecodesAndReplacesInvalidSequences) {
    EXPECT_EQ(Utf8ToWide(GetParam().utf8), GetParam().wide);
}

// Replacement counts follow the expected values: "overlong" yields one U+FFFD per byte, while
// "truncated_at_end" yields a single one for both leftover bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWideTest,
    ::testing::Values(Utf8Case{"ascii", "abc", u"abc"}, Utf8Case{"umlaut", "M\xC3\xBCnchen", u"M\u00FCnchen"},
                      Utf8Case{"japanese", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
                      Utf8Case{"astral", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
                      Utf8Case{"lone_continuation", "a\x80z", u"a\uFFFDz"},
                      Utf8Case{"truncated_at_end", "a\xE6\x97", u"a\uFFFD"},
                      Utf8Case{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      Utf8Case{"surrogate_encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                      Utf8Case{"invalid_lead", "\xFF", u"\uFFFD"},
                      Utf8Case{"embedded_nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideToUtf8, RoundTripsAndReplacesUnpairedSurrogates) {
    // The last character lies beyond U+FFFF and so takes a surrogate pair, which the round trip
    // must join again.
    const std::u16string text = u"Gr\u00FC\u00DFe \u65E5\u672C \U0001F3B5";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    // A lone high surrogate here and a lone low surrogate below both become the same three bytes.
    EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(u"a\xDC00"), "a\xEF\xBF\xBD");
}

class AnsiCodePage : public ::testing::Test {
protected:
    // Switches only this thread's locale, which is what the thread code page follows.
    bool UseLocale(const char* name) {
        // A null base makes a fresh locale object; a name the system lacks gives null, and
        // TearDown then has nothing to undo.
        m_locale = newlocale(LC_ALL_MASK, name, nullptr);
        if (!m_locale)
            return false;
        // uselocale hands back the thread's previous locale, kept for TearDown.
        m_previous = uselocale(m_locale);
        return true;
    }
    void TearDown() override {
        if (m_locale) {
            // The previous locale is put back before freeing, so the thread is never left using a
            // freed locale.
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

TEST_F(AnsiCodePage, IsAsciiUnderTheCLocaleWithQuestionMarksForTheRest) {
    ASSERT_TRUE(UseLocale("C"));
    EXPECT_EQ(WideToNarrow(u"Caf\u00E9 \u65E5", CP_ACP), "Caf? ?");
    // The character takes two UTF-16 units, yet it gives a single '?'.
    EXPECT_EQ(WideToNarrow(u"\U0001F3B5", CP_THREAD_ACP), "?");
    EXPECT_EQ(NarrowToWide("abc\xE9", CP_ACP), u"abc\uFFFD");
}

TEST_F(AnsiCodePage, IsUtf8UnderAUtf8Locale) {
    // Skipped rather than failed where the system has no such locale.
    if (!UseLocale("C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(WideToNarrow(u"Caf\u00E9", CP_ACP), "Caf\xC3\xA9");
    EXPECT_EQ(NarrowToWide("Caf\xC3\xA9", CP_THREAD_ACP), u"Caf\u00E9");
}

TEST(CodePageUtf8, IgnoresTheLocale) {
    // Runs under whatever locale the thread already has, since CP_UTF8 must not depend on it.
    EXPECT_EQ(WideToNarrow(u"\u00E9", CP_UTF8), "\xC3\xA9");
    EXPECT_EQ(NarrowToWide("\xC3\xA9", CP_UTF8), u"\u00E9");
}

} // namespace
