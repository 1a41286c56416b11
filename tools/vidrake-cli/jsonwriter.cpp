// JSON output with the escapes the format requires.
#include "tools/vidrake-cli/jsonwriter.h"

#include <cmath>

#include "platform/text/text.h"

void JsonWriter::Separate() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItems.empty()) {
        if (m_hasItems.back())
            std::fputc(',', m_out);
        m_hasItems.back() = true;
    }
}

void JsonWriter::Open(char bracket) {
    Separate();
    std::fputc(bracket, m_out);
    m_hasItems.push_back(false);
}

void JsonWriter::Close(char bracket) {
    std::fputc(bracket, m_out);
    m_hasItems.pop_back();
}

void JsonWriter::Key(std::string_view name) {
    Separate();
    Quoted(name);
    std::fputc(':', m_out);
}

void JsonWriter::Field(std::string_view name, std::string_view text) {
    Key(name);
    Quoted(text);
}

void JsonWriter::Field(std::string_view name, double number) {
    Key(name);
    if (std::isfinite(number))
        std::fprintf(m_out, "%.17g", number);
    else
        std::fputs("null", m_out);
}

void JsonWriter::Quoted(std::string_view text) {
    // JSON is UTF-8: bytes that are not (an argument in another encoding, say) would make
    // the whole report unreadable, so each broken sequence is shown as U+FFFD instead.
    const std::string valid = WideToUtf8(Utf8ToWide(text));
    std::fputc('"', m_out);
    for (unsigned char c : valid) {
        switch (c) {
        case '"':
            std::fputs("\\\"", m_out);
            break;
        case '\\':
            std::fputs("\\\\", m_out);
            break;
        case '\n':
            std::fputs("\\n", m_out);
            break;
        case '\r':
            std::fputs("\\r", m_out);
            break;
        case '\t':
            std::fputs("\\t", m_out);
            break;
        default:
            if (c < 0x20)
                std::fprintf(m_out, "\\u%04x", c);
            else
                std::fputc(c, m_out);
        }
    }
    std::fputc('"', m_out);
}
