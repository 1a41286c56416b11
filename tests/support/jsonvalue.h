// A small JSON reader for the site simulator's control answers (request log, fault rules, status).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

/// One parsed JSON value. Objects keep their members in document order.
class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    /// Parses a whole document; on failure returns nothing and, when asked, says where it failed.
    static std::optional<JsonValue> Parse(std::string_view text, std::string* error = nullptr);

    Type GetType() const { return m_type; }
    bool IsNull() const { return m_type == Type::Null; }
    bool IsObject() const { return m_type == Type::Object; }
    bool IsArray() const { return m_type == Type::Array; }

    /// The value as the given type; a value of another type reads as false, 0, "" or empty.
    bool AsBool() const { return m_type == Type::Bool && m_bool; }
    double AsNumber() const { return m_type == Type::Number ? m_number : 0.0; }
    long long AsInteger() const { return static_cast<long long>(AsNumber()); }
    const std::string& AsString() const;
    const std::vector<JsonValue>& AsArray() const;
    const std::vector<std::pair<std::string, JsonValue>>& AsObject() const;

    /// The member of an object, or a null value when there is none (also when this is no object).
    const JsonValue& operator[](std::string_view key) const;
    bool Has(std::string_view key) const;

private:
    friend class JsonParser;

    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0.0;
    std::string m_string;
    std::vector<JsonValue> m_array;
    std::vector<std::pair<std::string, JsonValue>> m_object;
};

} // namespace testsupport
