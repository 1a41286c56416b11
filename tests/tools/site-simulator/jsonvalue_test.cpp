// The fixture's JSON reader: values, escapes, nesting and refusal of broken text.
#include "tests/support/jsonvalue.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// Indexing a missing key yields a null value. Indexing that null again still yields a value whose
// string is empty, rather than failing.
TEST(JsonValueTest, ReadsObjectsArraysAndScalars) {
    const auto value = JsonValue::Parse(R"({"a": [1, 2.5, -3], "b": {"c": true, "d": null}, "e": "x"})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->AsObject().size(), 3u);
    EXPECT_EQ((*value)["a"].AsArray().size(), 3u);
    EXPECT_EQ((*value)["a"].AsArray()[1].AsNumber(), 2.5);
    // The same array gives a fractional number through AsNumber and a negative whole number
    // through AsInteger.
    EXPECT_EQ((*value)["a"].AsArray()[2].AsInteger(), -3);
    EXPECT_TRUE((*value)["b"]["c"].AsBool());
    EXPECT_TRUE((*value)["b"]["d"].IsNull());
    EXPECT_TRUE((*value)["b"].Has("d"));
    EXPECT_EQ((*value)["e"].AsString(), "x");
    EXPECT_TRUE((*value)["missing"].IsNull());
    EXPECT_EQ((*value)["missing"]["deeper"].AsString(), "");
}

TEST(JsonValueTest, DecodesEscapesToUtf8) {
    const auto value = JsonValue::Parse(R"(["\"\\\/\n\t", "\u00fc\u6771", "\ud83c\udfb5", "\ud800x"])");
    ASSERT_TRUE(value);
    const auto& items = value->AsArray();
    EXPECT_EQ(items[0].AsString(), "\"\\/\n\t");
    EXPECT_EQ(items[1].AsString(), "\xC3\xBC\xE6\x9D\xB1");
    EXPECT_EQ(items[2].AsString(), "\xF0\x9F\x8E\xB5");
    EXPECT_EQ(items[3].AsString(), "\xEF\xBF\xBDx");
}

TEST(JsonValueTest, RefusesBrokenText) {
    // Each text must fail and leave a reason in error. The cases are empty input, unclosed
    // containers and strings, a trailing comma, a missing colon, a cut literal, trailing content
    // and an unknown escape.
    for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "\"open", "tru", "[1] 2", "{\"a\":\"\\q\"}"}) {
        std::string error;
        EXPECT_FALSE(JsonValue::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // One hundred nested arrays are refused even though the brackets balance, so the reader has a
    // nesting limit that this depth exceeds.
    EXPECT_FALSE(JsonValue::Parse(std::string(100, '[') + std::string(100, ']')));
}

} // namespace
} // namespace testsupport
