// A small component for the runtime's tests: a dual interface, an event, registration.
#pragma once

#include "platform/com/dispatch.h"

inline constexpr CLSID CLSID_Calculator = MakeGuid("5B0D1E3A-6C2F-4E47-9A51-3F2A7C8E9D10");
inline constexpr GUID LIBID_CalculatorLib = MakeGuid("5B0D1E3A-6C2F-4E47-9A51-3F2A7C8E9D11");
inline constexpr IID DIID__ICalculatorEvents = MakeGuid("5B0D1E3A-6C2F-4E47-9A51-3F2A7C8E9D12");

struct ICalculator : IDispatch {
    static constexpr IID iid = MakeGuid("5B0D1E3A-6C2F-4E47-9A51-3F2A7C8E9D13");
    virtual HRESULT Add(LONG a, LONG b, LONG* sum) noexcept = 0;
    virtual HRESULT get_Name(BSTR* name) noexcept = 0;
    virtual HRESULT put_Name(BSTR name) noexcept = 0;
    /// Returns text (narrow, ANSI) repeated factor times.
    virtual HRESULT Repeat(const char* text, double factor, BSTR* result) noexcept = 0;
    /// Fires Ticked(value, Cancel) to every sink; S_FALSE when a sink cancelled.
    virtual HRESULT Tick(LONG value) noexcept = 0;
};
