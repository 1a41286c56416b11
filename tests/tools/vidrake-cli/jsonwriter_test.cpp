// Tests of the command-line client's JSON writer: escapes, nesting and valid UTF-8 output.
#include "tools/vidrake-cli/jsonwriter.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/validutf8.h"

namespace {

// What the writer puts out, read back from a temporary file.
template <class Write> std::string Written(Write&& write) {
    // tmpfile gives an unnamed file that goes away on fclose. Rewinding the same FILE lets
    // everything the writer put out be read back byte by byte.
    FILE* file = std::tmpfile();
    JsonWriter json(file);
    write(json);
    std::rewind(file);
    std::string out;
    for (int c; (c = std::fgetc(file)) != EOF;)
        out.push_back(static_cast<char>(c));
    std::fclose(file);
    return out;
}

// Wraps one string field in an object, so each expected output is the escaped text inside
// {"a":"…"}.
std::string OneField(const std::string& text) {
    return Written([&](JsonWriter& json) {
        json.BeginObject();
        json.Field("a", text);
        json.EndObject();
    });
}

struct TextCase {
    std::string text;
    std::string expected;
};

class JsonTextTest : public testing::TestWithParam<TextCase> {};

// Besides the exact bytes, the whole output must pass an independent UTF-8 check, which catches
// invalid bytes the expected string might share.
TEST_P(JsonTextTest, WritesEscapedValidUtf8) {
    const std::string out = OneField(GetParam().text);
    EXPECT_EQ(out, "{\"a\":\"" + GetParam().expected + "\"}");
    EXPECT_TRUE(testsupport::IsValidUtf8(out)) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextTest,
    testing::Values(TextCase{"plain", "plain"}, TextCase{"q\"b\\n\nr\rt\t", "q\\\"b\\\\n\\nr\\rt\\t"},
                    TextCase{std::string("c\x01", 2), "c\\u0001"},
                    TextCase{"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"}, // valid UTF-8 stays
                    // Broken sequences: lone bytes, a cut sequence, an overlong form, a surrogate.
                    TextCase{"v=\xFF\xFE", "v=\xEF\xBF\xBD\xEF\xBF\xBD"},
                    TextCase{"caf\xE9!", "caf\xEF\xBF\xBD!"}, TextCase{"\xE2\x82", "\xEF\xBF\xBD"},
                    TextCase{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    TextCase{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}));

// Commas come only between siblings: between fields, between the array's objects and after the
// array. An empty object stays {}.
TEST(JsonWriterTest, SeparatesFieldsArraysAndObjects) {
    const std::string out = Written([](JsonWriter& json) {
        json.BeginObject();
        json.Field("n", 2.5);
        json.BeginArray("list");
        json.BeginObject();
        json.Field("t", "x");
        json.EndObject();
        json.BeginObject();
        json.EndObject();
        json.EndArray();
        // Infinity has no JSON form, and the expected output shows it written as null.
        json.Field("inf", 1.0 / 0.0);
        json.EndObject();
    });
    EXPECT_EQ(out, "{\"n\":2.5,\"list\":[{\"t\":\"x\"},{}],\"inf\":null}");
}

} // namespace
