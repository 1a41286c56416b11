// Small helpers of the tests: an environment variable kept for a scope, and the file helpers
// the network tests use with it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/testfiles.h"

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
