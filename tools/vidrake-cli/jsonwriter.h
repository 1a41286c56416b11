// A small streaming JSON writer for the command-line client's report. Its output is always
// valid UTF-8: texts are taken as UTF-8, and their broken sequences written as U+FFFD.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(FILE* out) : m_out(out) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray(std::string_view name) {
        Key(name);
        m_afterKey = true;
        Open('[');
    }
    void EndArray() { Close(']'); }
    void Field(std::string_view name, std::string_view text);
    void Field(std::string_view name, const char* text) { Field(name, std::string_view(text)); }
    void Field(std::string_view name, double number);

private:
    void Open(char bracket);
    void Close(char bracket);
    void Key(std::string_view name);
    void Separate();
    void Quoted(std::string_view text);

    FILE* m_out;
    std::vector<bool> m_hasItems;
    bool m_afterKey = false;
};
