// Small helpers of the tests: an environment variable kept for a scope, a file's bytes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

/// Keeps one environment variable for a scope: it remembers the value it finds, lets the
/// test set or remove it as often as it likes, and puts the old value (or its absence)
/// back at the end.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
    }
    /// Sets name to value at once; a null value removes it.
    ScopedEnvironment(const char* name, const char* value) : ScopedEnvironment(name) { Set(value); }
    ~ScopedEnvironment() { Set(m_old ? m_old->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    /// Sets the variable; a null value removes it.
    void Set(const char* value) {
        if (value)
            ::setenv(m_name, value, 1);
        else
            ::unsetenv(m_name);
    }
    void Unset() { Set(nullptr); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

/// The whole content of a file ("" when it cannot be read).
inline std::string FileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
