// What every interface method of the library does at its boundary: narrow arguments in,
// strings out, and no exception across.
#pragma once

#include <new>

#include "platform/com/bstr.h"
#include "platform/text/text.h"

/// A narrow argument in the calling thread's ANSI code page; null reads as empty.
inline WideString FromAnsi(const char* text) {
    return text ? NarrowToWide(text, CP_THREAD_ACP) : WideString();
}

/// Hands a copy of text to the caller, who frees it.
inline HRESULT ReturnString(const WideString& text, BSTR* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = SysAllocString(WideStringView(text));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

/// Runs an interface method's body: nothing may be thrown across the interface.
template <class Body> HRESULT AtMethodBoundary(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
