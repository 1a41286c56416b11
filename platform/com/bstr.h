// BSTR: the automation string, length-prefixed UTF-16 that callers free with SysFreeString.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

/// A new BSTR holding text up to its NUL; null for a null text.
BSTR SysAllocString(const OLECHAR* text);
/// A new BSTR of exactly length units (text may be null: the units are zeroed).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR SysAllocString(std::u16string_view text);
/// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);
/// The length in UTF-16 units; 0 for null.
UINT SysStringLen(BSTR text);
/// Replaces *target with a copy of text.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);

/// The text of a BSTR as a view; a null BSTR reads as empty.
inline std::u16string_view BstrView(BSTR text) {
    return {text ? text : u"", SysStringLen(text)};
}

/// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : m_text(SysAllocString(text)) {}
    Bstr(const Bstr& other)
        : m_text(other.m_text ? SysAllocStringLen(other.m_text, other.Length()) : nullptr) {}
    Bstr(Bstr&& other) noexcept : m_text(other.Detach()) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr& operator=(Bstr other) noexcept {
        std::swap(m_text, other.m_text);
        return *this;
    }
    static Bstr Attach(BSTR text) {
        Bstr b;
        b.m_text = text;
        return b;
    }
    BSTR Detach() {
        BSTR t = m_text;
        m_text = nullptr;
        return t;
    }
    BSTR* Put() {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    BSTR Get() const { return m_text; }
    UINT Length() const { return SysStringLen(m_text); }
    std::u16string_view View() const { return BstrView(m_text); }
    std::u16string Str() const { return std::u16string(View()); }

private:
    BSTR m_text = nullptr;
};
