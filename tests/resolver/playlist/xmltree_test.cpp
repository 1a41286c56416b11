// Tests of the feed's element tree: how pages become nodes, what is refused, and the scans.
#include "resolver/playlist/xmltree.h"

#include <gtest/gtest.h>
#include <libxml/xmlmemory.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "resolver/playlist/memorystream.h"

namespace {

// The parser's allocations are counted, so that a test can see how much memory a hostile
// document made it hold at its peak. Installed before main, before the parser is used.
std::atomic<long long> g_xmlBytes{0};
// Holds the highest value g_xmlBytes has reached; the entity bomb test sets it to the current byte
// count just before parsing, so the peak then measures only that parse.
std::atomic<long long> g_xmlPeak{0};

// Adds the block's usable size, which can be larger than the size asked for, so the count follows
// what the allocator really holds. The loop raises the peak only while the new total is above it:
// a failed compare_exchange_weak reloads peak, and the loop stops once the store succeeds or a
// higher value is already there.
void NoteAllocated(void* p) {
    if (!p)
        return;
    const long long now = g_xmlBytes += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_xmlPeak.load();
    while (now > peak && !g_xmlPeak.compare_exchange_weak(peak, now)) {
    }
}
// The size has to be read before free, since the block cannot be measured afterwards; a null
// pointer changes no count and is still passed to free.
void CountingFree(void* p) {
    if (p)
        g_xmlBytes -= static_cast<long long>(malloc_usable_size(p));
    free(p);
}
void* CountingMalloc(size_t size) {
    void* p = malloc(size);
    NoteAllocated(p);
    return p;
}
// The old size is read first because a successful realloc may release the old block. If realloc
// fails the old block stays, so nothing is subtracted; with a null old pointer, before is 0 and
// the call counts like a malloc.
void* CountingRealloc(void* old, size_t size) {
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = realloc(old, size);
    if (p) {
        g_xmlBytes -= before;
        NoteAllocated(p);
    }
    return p;
}
// The length includes the terminator, so "ab" copies 3 bytes; the copy comes from CountingMalloc
// so the parser's string copies are counted too, and a failed allocation returns null without
// copying.
char* CountingStrdup(const char* text) {
    const size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(CountingMalloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}
// Runs during static initialization, before main and before any parse, so every block the parser
// takes goes through the counting functions; xmlMemSetup returns 0 on success, and the entity bomb
// test asserts this flag before it trusts the counts.
const bool g_countingInstalled =
    xmlMemSetup(CountingFree, CountingMalloc, CountingRealloc, CountingStrdup) == 0;

// Passes the length along with the data, so embedded NUL bytes, as in the UTF-16 document built
// below, reach the parser intact.
CXmlTree Parse(const std::string& text) {
    return ParseXmlTree(text.data(), text.size());
}

// Converts UTF-8 literals so non-ASCII expectations such as "été" can be compared with the tree's
// wide strings.
WideString W(const char* utf8) {
    return Utf8ToWide(utf8);
}

// One document holding every node kind the tests look for: the declaration, named and numeric
// character references, prefixed elements, two links in one entry, whitespace, a comment, a CDATA
// section and a processing instruction.
const char* const SampleFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:openSearch="http://a9.com/-/spec/opensearchrss/1.0/"
      xmlns:media="http://search.yahoo.com/mrss/" xmlns:yt="http://gdata.youtube.com/schemas/2007">
  <title type="text">Rock &amp; Roll &#233;t&#xE9;</title>
  <openSearch:totalResults>120</openSearch:totalResults>
  <entry>
    <title>First</title>
    <link rel="related" href="http://related"/>
    <link rel="alternate" type="text/html" href="http://www.youtube.com/watch?v=a1&amp;feature=x"/>
    <media:group><yt:duration seconds="247"/></media:group>
  </entry>
  <!-- between entries -->
  <entry><title><![CDATA[Second <b>]]></title></entry>
  <?marker some data?>
</feed>
)";

TEST(XmlTree, ElementsTextAndAttributesFormTheTree) {
    CXmlTree tree = Parse(SampleFeed);
    ASSERT_EQ(tree.m_status, XmlParseStatus::Complete) << tree.m_strError;
    CXmlNode* feed = FindChild(&tree.m_document, u"feed", false);
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->m_nType, XML_NODE_ELEMENT);
    // The title's &amp;, &#233; and &#xE9; come back decoded into a single text value.
    EXPECT_EQ(FirstTextOf(FindChild(feed, u"title", false)), W("Rock & Roll été"));
    CXmlNode* total = FindChildNS(feed, u"openSearch", u"totalResults", false);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->m_strPrefix, u"openSearch");
    EXPECT_EQ(FirstTextOf(total), u"120");

    CXmlNode* entry = FindChild(feed, u"entry", false);
    ASSERT_NE(entry, nullptr);
    CXmlNode* link = FindChild(entry, u"link", false);
    ASSERT_NE(link, nullptr);
    // The first link in the entry is the rel="related" one, written as an empty element.
    EXPECT_TRUE(link->m_children.empty()); // an empty element stays a leaf
    // Passing true continues after the link found just before, which lands on the alternate link
    // with the href.
    link = FindChild(entry, u"link", true);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(FindAttribute(link, u"href"), nullptr);
    EXPECT_EQ(FindAttribute(link, u"href")->m_strValue, u"http://www.youtube.com/watch?v=a1&feature=x");
    CXmlNode* duration =
        FindChildNS(FindChildNS(entry, u"media", u"group", false), u"yt", u"duration", false);
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(FindAttribute(duration, u"seconds")->m_strValue, u"247");

    // Namespace declarations are attributes, with "xmlns" as the prefix of the named ones.
    bool mediaDeclared = false;
    for (const CXmlAttribute& a : feed->m_attributes)
        mediaDeclared |= a.m_strPrefix == u"xmlns" && a.m_strLocalName == u"media";
    EXPECT_TRUE(mediaDeclared);
}

TEST(XmlTree, EveryKindOfNodeKeepsTheReadersTypeNumber) {
    CXmlTree tree = Parse(SampleFeed);
    ASSERT_EQ(tree.m_status, XmlParseStatus::Complete);
    ASSERT_FALSE(tree.m_document.m_children.empty());
    // The declaration is kept as the document node's first child, and its pseudo-attributes are
    // read like attributes.
    const CXmlNode& declaration = tree.m_document.m_children.front();
    EXPECT_EQ(declaration.m_nType, XML_NODE_XML_DECLARATION);
    ASSERT_NE(FindAttribute(&declaration, u"version"), nullptr);
    EXPECT_EQ(FindAttribute(&declaration, u"version")->m_strValue, u"1.0");
    EXPECT_EQ(FindAttribute(&declaration, u"encoding")->m_strValue, u"UTF-8");

    CXmlNode* feed = FindChild(&tree.m_document, u"feed", false);
    ASSERT_NE(feed, nullptr);
    // Whitespace between tags is kept as nodes of its own type rather than dropped.
    EXPECT_NE(FindChildOfType(feed, XML_NODE_WHITESPACE, false), nullptr);
    CXmlNode* comment = FindChildOfType(feed, XML_NODE_COMMENT, false);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->m_strValue, u" between entries ");
    CXmlNode* instruction = FindChildOfType(feed, XML_NODE_PROCESSING_INSTRUCTION, false);
    ASSERT_NE(instruction, nullptr);
    EXPECT_EQ(instruction->m_strLocalName, u"marker");
    EXPECT_EQ(instruction->m_strValue, u"some data");
    // A name search finds elements only, never an instruction of the same name.
    EXPECT_EQ(FindChild(feed, u"marker", false), nullptr);

    // The result of this first scan is thrown away: it only sets the cursor on the first entry, so
    // the continuing scan on the next line finds the second.
    CXmlNode* second = FindChild(feed, u"entry", false);
    second = FindChild(feed, u"entry", true);
    CXmlNode* title = FindChild(second, u"title", false);
    ASSERT_NE(title, nullptr);
    CXmlNode* cdata = FindChildOfType(title, XML_NODE_CDATA, false);
    ASSERT_NE(cdata, nullptr);
    EXPECT_EQ(cdata->m_strValue, u"Second <b>");
    EXPECT_EQ(FirstTextOf(title), u""); // the first text child: CDATA is not text
}

TEST(XmlTree, NestedElementsOfOneNameNestAsWritten) {
    // The outer a has three children in order: the inner a (which holds the innermost a), the text
    // "tail", and b.
    CXmlTree tree = Parse("<a><a><a/></a>tail<b/></a>");
    ASSERT_EQ(tree.m_status, XmlParseStatus::Complete);
    CXmlNode* outer = FindChild(&tree.m_document, u"a", false);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->m_children.size(), 3u);
    EXPECT_EQ(outer->m_children[0].m_children.size(), 1u);
    EXPECT_EQ(outer->m_children[1].m_strValue, u"tail");
    EXPECT_EQ(outer->m_children[2].m_strLocalName, u"b");
}

TEST(XmlTree, LongTextArrivesAsOneNodeAndOtherEncodingsAreConverted) {
    // 20000 characters, then the decoded "&", then 20000 more give 40001 characters, and the check
    // on the next lines expects them merged into one text node even though an entity sits in the
    // middle.
    const std::string title(20000, 'x');
    CXmlTree tree = Parse("<feed><title>" + title + "&amp;" + title + "</title></feed>");
    ASSERT_EQ(tree.m_status, XmlParseStatus::Complete);
    CXmlNode* node = FindChild(FindChild(&tree.m_document, u"feed", false), u"title", false);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->m_children.size(), 1u);
    EXPECT_EQ(node->m_children[0].m_strValue.size(), 40001u);

    // The byte 0xE9 is é in ISO-8859-1, so the declared encoding must be honoured for the text to
    // match "café".
    CXmlTree latin = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>caf\xE9</t>");
    ASSERT_EQ(latin.m_status, XmlParseStatus::Complete) << latin.m_strError;
    EXPECT_EQ(FirstTextOf(FindChild(&latin.m_document, u"t", false)), W("café"));
}

struct BrokenCase {
    const char* name;
    const char* text;
    XmlParseStatus status;
    // Whether an element named feed is still found at the top of the tree after the failed parse.
    bool feedKept;
};

class XmlTreeBrokenInput : public testing::TestWithParam<BrokenCase> {};

TEST_P(XmlTreeBrokenInput, KeepsOnlyWhatWasClosedAndSaysWhatWentWrong) {
    CXmlTree tree = Parse(GetParam().text);
    EXPECT_EQ(tree.m_status, GetParam().status);
    // Every broken input must leave an error message, whatever status it ends with.
    EXPECT_FALSE(tree.m_strError.empty());
    EXPECT_EQ(FindChild(&tree.m_document, u"feed", false) != nullptr, GetParam().feedKept);
}

// Every case here ends Truncated with no feed kept, including the one whose feed element was
// opened but never closed; the last argument uses each case's name as the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlTreeBrokenInput,
    testing::Values(BrokenCase{"Truncated", "<feed><entry><title>a</title></entry><entry><tit",
                               XmlParseStatus::Truncated, false},
                    BrokenCase{"MismatchedTags", "<feed><entry></feed>", XmlParseStatus::Truncated, false},
                    BrokenCase{"HtmlErrorPage", "<html><body><p>Service unavailable<br></body></html>",
                               XmlParseStatus::Truncated, false},
                    BrokenCase{"Empty", "", XmlParseStatus::Truncated, false},
                    BrokenCase{"NotXmlAtAll", "Service Unavailable", XmlParseStatus::Truncated, false},
                    BrokenCase{"UndeclaredEntity", "<feed>&nbsp;</feed>", XmlParseStatus::Truncated, false}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST(XmlTree, ADocumentTypeDeclarationIsRefused) {
    // A document type declaration fails the whole parse: even the elements after it are not kept,
    // and the error is the fixed DtdProhibitedError text.
    CXmlTree tree = Parse("<?xml version=\"1.0\"?><!DOCTYPE feed><feed><title>t</title></feed>");
    EXPECT_EQ(tree.m_status, XmlParseStatus::Failed);
    EXPECT_EQ(tree.m_strError, DtdProhibitedError);
    EXPECT_TRUE(tree.m_document.m_children.empty());
}

TEST(XmlTree, TheDeclarationIsFoundInAnyEncodingAndNotInsideComments) {
    // The DOCTYPE text sits only inside a comment and a processing instruction, so it must not
    // trigger the refusal.
    const std::string commented = "<?xml version=\"1.0\"?><!-- <!DOCTYPE x> --><?pi <!DOCTYPE y>?><feed/>";
    EXPECT_EQ(Parse(commented).m_status, XmlParseStatus::Complete);
    std::string utf16 = "\xFF\xFE";
    // Builds little-endian UTF-16 by following each ASCII byte with a zero byte behind the FF FE
    // byte order mark, so the refusal must work on decoded text and not on raw bytes.
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE feed><feed/>")) {
        utf16 += c;
        utf16 += '\0';
    }
    CXmlTree tree = Parse(utf16);
    EXPECT_EQ(tree.m_status, XmlParseStatus::Failed);
    EXPECT_EQ(tree.m_strError, DtdProhibitedError);
    // Lower-case "doctype" is refused as well.
    EXPECT_EQ(Parse("<!doctype feed><feed/>").m_strError, DtdProhibitedError);
}

TEST(XmlTree, AnExternalEntityIsNeverRead) {
    // A real file is written so that reading it would put SECRET-CONTENT into the title; it is
    // removed right after parsing, before the checks, so a failing check does not leave it behind.
    const auto secret = std::filesystem::temp_directory_path() / "playlist-xmltree-secret.txt";
    std::ofstream(secret) << "SECRET-CONTENT";
    const std::string text = "<?xml version=\"1.0\"?><!DOCTYPE feed [<!ENTITY x SYSTEM \"file://" +
                             secret.string() + "\">]><feed><title>&x;</title></feed>";
    CXmlTree tree = Parse(text);
    std::filesystem::remove(secret);
    EXPECT_EQ(tree.m_status, XmlParseStatus::Failed);
    EXPECT_EQ(tree.m_strError, DtdProhibitedError);
    EXPECT_TRUE(tree.m_document.m_children.empty());
}

// lol0 is 30 characters and each of the 12 higher levels holds 10 references to the level below,
// so one lol12 would expand to 10^12 * 30 characters; the document uses it three times.
std::string EntityBomb() {
    std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE feed [\n<!ENTITY lol0 \"lollollollollollollollollollol\">\n";
    for (int level = 1; level <= 12; ++level) {
        text += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&lol" + std::to_string(level - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<feed><title>&lol12;</title><entry><title>&lol12;&lol12;</title></entry></feed>\n";
    return text;
}

TEST(XmlTree, AnEntityBombIsRefusedWithoutExpandingIt) {
    ASSERT_TRUE(g_countingInstalled);
    const std::string bomb = EntityBomb(); // 10^12 * 30 characters if it were expanded
    // The peak is reset to the current total, so the difference with before counts only the growth
    // during this parse.
    g_xmlPeak = g_xmlBytes.load();
    const long long before = g_xmlBytes.load();
    CXmlTree tree = Parse(bomb);
    EXPECT_EQ(tree.m_status, XmlParseStatus::Failed);
    EXPECT_EQ(tree.m_strError, DtdProhibitedError);
    // A few hundred kilobytes of parser state at most, not the expansion.
    EXPECT_LT(g_xmlPeak.load() - before, 2 * 1024 * 1024);
}

TEST(XmlTree, ParsesFromAnyStreamAtItsPosition) {
    const std::string text = "JUNK<feed><title>t</title></feed>";
    CMemoryStream stream(text.data(), text.size());
    // Seeking to 4 skips "JUNK", so the parse must begin at the stream's current position rather
    // than at its start.
    ASSERT_EQ(stream.Seek(4, STREAM_SEEK_SET, nullptr), S_OK);
    CXmlTree tree = ParseXmlStream(&stream);
    ASSERT_EQ(tree.m_status, XmlParseStatus::Complete) << tree.m_strError;
    EXPECT_EQ(FirstTextOf(FindChild(FindChild(&tree.m_document, u"feed", false), u"title", false)), u"t");
    // Without a stream the result is Failed rather than a crash.
    EXPECT_EQ(ParseXmlStream(nullptr).m_status, XmlParseStatus::Failed);
}

// The scans share one cursor per node; these cases pin down how it moves.
class XmlTreeScans : public testing::Test {
protected:
    // The children of r, by index: 0 x, 1 a:y, 2 t, 3 the text "text", 4 x, 5 b:y, 6 the text
    // "more".
    void SetUp() override {
        // Both prefixes stand for one namespace: only the prefix as written tells them apart.
        tree = Parse("<r xmlns:a=\"urn:same\" xmlns:b=\"urn:same\"><x/><a:y/><t/>text<x/><b:y/>more</r>");
        // A fatal failure here makes gtest skip the test body, so the tests can use r without
        // checking it again.
        ASSERT_EQ(tree.m_status, XmlParseStatus::Complete);
        r = FindChild(&tree.m_document, u"r", false);
        ASSERT_NE(r, nullptr);
    }
    CXmlTree tree;
    CXmlNode* r = nullptr;
};

TEST_F(XmlTreeScans, AContinuingScanStartsAfterTheLastFoundChild) {
    CXmlNode* first = FindChild(r, u"x", false);
    // Starts after the first x and finds the one at index 4.
    CXmlNode* second = FindChild(r, u"x", true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(FindChild(r, u"x", true), nullptr);
    EXPECT_EQ(FindChild(r, u"x", false), first); // a first scan starts over
}

TEST_F(XmlTreeScans, AFailedScanLeavesTheCursorAtTheEnd) {
    // Afterwards the cursor is at the end, so both continuing scans that follow find nothing,
    // whatever they look for, until a first scan starts over.
    EXPECT_EQ(FindChild(r, u"missing", false), nullptr);
    EXPECT_EQ(FindChild(r, u"x", true), nullptr);
    EXPECT_EQ(FindChildOfType(r, XML_NODE_TEXT, true), nullptr);
    EXPECT_NE(FindChild(r, u"x", false), nullptr);
}

TEST_F(XmlTreeScans, ScansOfDifferentNamesMoveTheSameCursor) {
    EXPECT_NE(FindChild(r, u"t", false), nullptr);
    // t sits at index 2, so the continuing scan starts at index 3 and finds the x at index 4.
    CXmlNode* x = FindChild(r, u"x", true); // the second x: the first lies before t
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x, &r->m_children[4]);
    // The scan starts at index 5, so it skips "text" at index 3 and finds "more" at index 6.
    CXmlNode* text = FindChildOfType(r, XML_NODE_TEXT, true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_strValue, u"more");
}

TEST_F(XmlTreeScans, PrefixesCompareAsWrittenAndCaseMatters) {
    // Both prefixes are bound to the same namespace, yet each matches only the element written
    // with it; an empty prefix matches neither.
    EXPECT_EQ(FindChildNS(r, u"b", u"y", false), &r->m_children[5]);
    EXPECT_EQ(FindChildNS(r, u"a", u"y", false), &r->m_children[1]);
    EXPECT_EQ(FindChildNS(r, u"", u"y", false), nullptr);
    EXPECT_EQ(FindChild(r, u"y", false), &r->m_children[1]); // any prefix
    // Names compare case-sensitively, so X does not find x.
    EXPECT_EQ(FindChild(r, u"X", false), nullptr);
}

TEST(XmlTreeNullNodes, ScansOfNoNodeFindNothing) {
    // Each scan and lookup accepts a null node and returns null, or an empty string for
    // FirstTextOf.
    EXPECT_EQ(FindChild(nullptr, u"a", false), nullptr);
    EXPECT_EQ(FindChildNS(nullptr, u"a", u"b", true), nullptr);
    EXPECT_EQ(FindChildOfType(nullptr, XML_NODE_TEXT, false), nullptr);
    EXPECT_EQ(FindAttribute(nullptr, u"a"), nullptr);
    EXPECT_EQ(FirstTextOf(nullptr), u"");
}

TEST(XmlTreeAttributes, TheFirstAttributeOfTheNameWinsWhateverItsPrefix) {
    // p:rel comes first, so a lookup of rel returns "one" although an unprefixed rel follows; REL
    // is a different name because case matters.
    CXmlTree tree = Parse("<e xmlns:p=\"urn:p\" p:rel=\"one\" rel=\"two\" REL=\"three\"/>");
    ASSERT_EQ(tree.m_status, XmlParseStatus::Complete);
    CXmlNode* e = FindChild(&tree.m_document, u"e", false);
    ASSERT_NE(FindAttribute(e, u"rel"), nullptr);
    EXPECT_EQ(FindAttribute(e, u"rel")->m_strValue, u"one");
    EXPECT_EQ(FindAttribute(e, u"REL")->m_strValue, u"three");
    EXPECT_EQ(FindAttribute(e, u"href"), nullptr);
}

} // namespace
