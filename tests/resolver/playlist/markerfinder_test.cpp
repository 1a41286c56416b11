// Tests of CMarkerFinder: its answers equal a fresh search from the asked position, whatever
// order the questions come in.
#include "resolver/playlist/markerfinder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Reference search: both sides fold a to z to upper case by subtracting 32, and every start from
// `from` is tried while the marker still fits. A `from` past the end skips the loop and gives
// npos.
std::size_t PlainFind(WideStringView page, WideStringView marker, std::size_t from, bool ignoreCase) {
    auto fold = [&](char16_t c) { return ignoreCase && c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (std::size_t i = from; i + marker.size() <= page.size(); ++i) {
        std::size_t k = 0;
        while (k < marker.size() && fold(page[i + k]) == fold(marker[k]))
            ++k;
        if (k == marker.size())
            return i;
    }
    return WideStringView::npos;
}

// "<A Href" matches at 2 only when case is ignored; the exact match is at 15. The é marker is
// found at 11. FindBefore(0, 8) gives npos but FindBefore(0, 9) gives 2, since the 7-letter marker
// at 2 ends at 9.
TEST(MarkerFinder, IgnoresTheCaseOfAsciiLettersOnlyWhenAsked) {
    const WideString page = u"xx<A Href=\"é\">É<a href=";
    CMarkerFinder loose(page, u"<a href", true);
    CMarkerFinder exact(page, u"<a href", false);
    EXPECT_EQ(loose.Find(0), 2u);
    EXPECT_EQ(exact.Find(0), 15u);
    CMarkerFinder accented(page, u"é", true); // only ASCII letters fold
    EXPECT_EQ(accented.Find(0), 11u);
    EXPECT_EQ(loose.FindBefore(0, 8), CMarkerFinder::npos);
    EXPECT_EQ(loose.FindBefore(0, 9), 2u);
}

// A seven-symbol alphabet with both letter cases makes matches and near-matches frequent. Start
// positions reach two past the end and come in random order, not ascending.
TEST(MarkerFinder, AgreesWithAFreshSearchForAnyOrderOfQuestions) {
    std::mt19937 random(99);
    const std::u16string alphabet = u"abAB<>\"";
    for (int round = 0; round < 300; ++round) {
        WideString page;
        for (int i = std::uniform_int_distribution<int>(0, 60)(random); i > 0; --i)
            page += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        WideString marker;
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i)
            marker += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
        // Even rounds ignore case and odd rounds match exactly.
        const bool ignoreCase = round % 2 == 0;
        CMarkerFinder finder(page, marker, ignoreCase);
        for (int q = 0; q < 40; ++q) {
            const std::size_t from = std::uniform_int_distribution<std::size_t>(0, page.size() + 2)(random);
            ASSERT_EQ(finder.Find(from), PlainFind(page, marker, from, ignoreCase))
                << WideToUtf8(page) << " / " << WideToUtf8(marker) << " from " << from;
        }
    }
}

} // namespace
