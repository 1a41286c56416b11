// A small JSON reader for the site simulator's control answers (request log, fault rules, status).
#include "tests/support/jsonvalue.h"

#include <cstdlib>
#include <string>

namespace testsupport {

namespace {

// Shared empty values the accessors return by reference when the type does not match, so the
// reference outlives any call.
const std::string kEmptyString;
const std::vector<JsonValue> kEmptyArray;
const std::vector<std::pair<std::string, JsonValue>> kEmptyObject;
// A default JsonValue, so its type is Null; operator[] returns it for a missing member.
const JsonValue kNull;

// Deepest nesting ParseValue accepts, counted from 0 for the top value, so deeply nested text
// fails with a message instead of recursing without bound.
constexpr int kMaxDepth = 64;

// Encodes a code point in one to four UTF-8 bytes by range; e.g. 0xE9 is below 0x800 and gives
// 0xC3 0xA9.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

// Recursive descent over a view of the text: m_pos only moves forward, each Parse function starts
// on the value's first character and leaves m_pos just after it, and a false return runs up to
// ParseDocument.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : m_text(text) {}

    // The whole text must be one value with only blanks after it; e.g. "1 2" fails with "text
    // after the value".
    bool ParseDocument(JsonValue& value) {
        if (!ParseValue(value, 0)) {
            return false;
        }
        SkipBlanks();
        return m_pos == m_text.size() || Fail("text after the value");
    }

    // The offset is where parsing stopped, at or just after the failing character.
    std::string Error() const { return m_error + " at offset " + std::to_string(m_pos); }

private:
    // Keeps only the first message and always returns false, so it can end a return expression.
    bool Fail(const char* what) {
        if (m_error.empty()) {
            m_error = what;
        }
        return false;
    }

    void SkipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
            ++m_pos;
        }
    }

    // substr clamps at the end of the text, so a cut-off "tru" fails as an unknown literal instead
    // of reading past the end.
    bool Literal(std::string_view word) {
        if (m_text.substr(m_pos, word.size()) != word) {
            return Fail("unknown literal");
        }
        m_pos += word.size();
        return true;
    }

    // The first non-blank character chooses the parser, and anything else is tried as a number; a
    // value left part-filled by a failure is dropped by Parse.
    bool ParseValue(JsonValue& value, int depth) {
        if (depth > kMaxDepth) {
            return Fail("nesting too deep");
        }
        SkipBlanks();
        if (m_pos >= m_text.size()) {
            return Fail("unexpected end");
        }
        switch (m_text[m_pos]) {
        case '{':
            return ParseObject(value, depth);
        case '[':
            return ParseArray(value, depth);
        case '"':
            value.m_type = JsonValue::Type::String;
            return ParseString(value.m_string);
        case 't':
            value.m_type = JsonValue::Type::Bool;
            value.m_bool = true;
            return Literal("true");
        case 'f':
            value.m_type = JsonValue::Type::Bool;
            // m_bool keeps its default false.
            return Literal("false");
        case 'n':
            value.m_type = JsonValue::Type::Null;
            return Literal("null");
        default:
            return ParseNumber(value);
        }
    }

    // Takes the longest run of number characters and needs strtod to read all of it; e.g. "1-2"
    // stops after 1 and fails as a bad number.
    bool ParseNumber(JsonValue& value) {
        const size_t start = m_pos;
        while (m_pos < m_text.size() &&
               std::string_view("+-0123456789.eE").find(m_text[m_pos]) != std::string_view::npos) {
            ++m_pos;
        }
        if (start == m_pos) {
            return Fail("unexpected character");
        }
        const std::string number(m_text.substr(start, m_pos - start));
        char* end = nullptr;
        value.m_number = std::strtod(number.c_str(), &end);
        value.m_type = JsonValue::Type::Number;
        return end == number.c_str() + number.size() || Fail("bad number");
    }

    // Reads exactly four hex digits, most significant first; e.g. "00e9" gives 0xE9.
    bool ParseHex4(unsigned long& code) {
        if (m_pos + 4 > m_text.size()) {
            return Fail("short \\u escape");
        }
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<unsigned long>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<unsigned long>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<unsigned long>(c - 'A' + 10);
            } else {
                return Fail("bad \\u escape");
            }
        }
        return true;
    }

    bool ParseString(std::string& out) {
        ++m_pos; // opening quote
        out.clear();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character leaves the loop, so the string fails as
            // unterminated.
            if (m_pos >= m_text.size()) {
                break;
            }
            const char escaped = m_text[m_pos++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long code = 0;
                if (!ParseHex4(code)) {
                    return false;
                }
                if (code >= 0xD800 && code < 0xDC00 && m_text.substr(m_pos, 2) == "\\u") {
                    m_pos += 2;
                    unsigned long low = 0;
                    if (!ParseHex4(low)) {
                        return false;
                    }
                    // A second escape that is no low surrogate turns the pair into U+FFFD, and
                    // that second escape is consumed too.
                    code = (low >= 0xDC00 && low < 0xE000)
                               ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                               : 0xFFFD;
                } else if (code >= 0xD800 && code < 0xE000) {
                    code = 0xFFFD;
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }

    // Called with m_pos on '['; an empty array is only "[]" with optional blanks, so in "[1,]" the
    // ']' after the comma is tried as a number and fails as an unexpected character.
    bool ParseArray(JsonValue& value, int depth) {
        ++m_pos;
        value.m_type = JsonValue::Type::Array;
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == ']') {
            ++m_pos;
            return true;
        }
        while (true) {
            JsonValue item;
            if (!ParseValue(item, depth + 1)) {
                return false;
            }
            value.m_array.push_back(std::move(item));
            SkipBlanks();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    // Members are a quoted name, ':' and a value; duplicate names are all kept in document order.
    bool ParseObject(JsonValue& value, int depth) {
        ++m_pos;
        value.m_type = JsonValue::Type::Object;
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == '}') {
            ++m_pos;
            return true;
        }
        while (true) {
            SkipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != '"') {
                return Fail("expected a member name");
            }
            std::string key;
            if (!ParseString(key)) {
                return false;
            }
            SkipBlanks();
            if (m_pos >= m_text.size() || m_text[m_pos] != ':') {
                return Fail("expected ':'");
            }
            ++m_pos;
            JsonValue member;
            if (!ParseValue(member, depth + 1)) {
                return false;
            }
            value.m_object.emplace_back(std::move(key), std::move(member));
            SkipBlanks();
            if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                ++m_pos;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    std::string m_error;
};

// When asked, error gets the message and offset; e.g. {"a" 1} gives "expected ':' at offset 5".
std::optional<JsonValue> JsonValue::Parse(std::string_view text, std::string* error) {
    JsonValue value;
    JsonParser parser(text);
    if (!parser.ParseDocument(value)) {
        if (error) {
            *error = parser.Error();
        }
        return std::nullopt;
    }
    return value;
}

const std::string& JsonValue::AsString() const {
    return m_type == Type::String ? m_string : kEmptyString;
}

const std::vector<JsonValue>& JsonValue::AsArray() const {
    return m_type == Type::Array ? m_array : kEmptyArray;
}

const std::vector<std::pair<std::string, JsonValue>>& JsonValue::AsObject() const {
    return m_type == Type::Object ? m_object : kEmptyObject;
}

// Linear search in document order, so of duplicate names the first wins; a miss or a non-object
// gives the shared null.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    for (const auto& [name, member] : AsObject()) {
        if (name == key) {
            return member;
        }
    }
    return kNull;
}

// Tells a missing member from one present with the value null, which operator[] cannot.
bool JsonValue::Has(std::string_view key) const {
    for (const auto& member : AsObject()) {
        if (member.first == key) {
            return true;
        }
    }
    return false;
}

} // namespace testsupport
