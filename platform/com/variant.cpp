// VARIANT life cycle and the conversions automation callers rely on.
#include "platform/com/variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/text/text.h"

void VariantInit(VARIANT* v) {
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    // Clears the union through its double member after vt is already VT_EMPTY.
    v->dblVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    // By-reference variants own nothing, so only vt and the union are reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            // A failed array destroy (for instance a locked array) returns before VariantInit, so
            // the variant keeps its array.
            if (FAILED(hr))
                return hr;
        } else {
            switch (v->vt) {
            case VT_BSTR:
                SysFreeString(v->bstrVal);
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (v->punkVal)
                    v->punkVal->Release();
                break;
            default:
                break;
            }
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    // Without this early return, clearing dest would free the very contents being copied.
    if (dest == src)
        return S_OK;
    // Starts as a bitwise copy; the owned parts (array, BSTR, reference) are then replaced by
    // their own copies or references.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            if (src->parray) {
                HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                // Copying by SysStringLen keeps embedded null characters that a plain string copy
                // would cut off.
                copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
                if (!copy.bstrVal)
                    return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            if (src->punkVal)
                src->punkVal->AddRef();
        }
    }
    // dest is cleared only once the copy exists, so a failed copy leaves dest as it was; if
    // clearing fails, the copy is freed instead.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

namespace {

// The value a by-reference variant points at, as a plain variant (not owning).
bool Dereference(const VARIANT* src, VARIANT& out) {
    VariantInit(&out);
    if (!(src->vt & VT_BYREF)) {
        out = *src;
        return true;
    }
    if (!src->byref)
        return false;
    const VARTYPE base = src->vt & ~VT_BYREF;
    if (base & VT_ARRAY) {
        out.vt = base;
        // For an array by reference, byref points at the SAFEARRAY pointer, not at the array.
        out.parray = *static_cast<SAFEARRAY**>(src->byref);
        return true;
    }
    out.vt = base;
    switch (base) {
    case VT_I2:
        out.iVal = *src->piVal;
        return true;
    case VT_I4:
        out.lVal = *src->plVal;
        return true;
    case VT_UI1:
        out.bVal = *static_cast<std::uint8_t*>(src->byref);
        return true;
    case VT_R8:
        out.dblVal = *src->pdblVal;
        return true;
    case VT_BOOL:
        out.boolVal = *src->pboolVal;
        return true;
    case VT_BSTR:
        out.bstrVal = *src->pbstrVal;
        return true;
    case VT_ERROR:
        out.scode = *static_cast<SCODE*>(src->byref);
        return true;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        out.punkVal = *static_cast<IUnknown**>(src->byref);
        return true;
    case VT_VARIANT:
        // The pointed-at variant may itself be by reference, so this recurses until a plain value
        // is reached.
        return Dereference(src->pvarVal, out);
    default:
        return false;
    }
}

bool ToDouble(const VARIANT& v, double& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out = 0;
        return true;
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_I4:
        out = v.lVal;
        return true;
    case VT_UI1:
        out = v.bVal;
        return true;
    case VT_R8:
        out = v.dblVal;
        return true;
    case VT_BOOL:
        // True becomes -1, matching VARIANT_TRUE.
        out = v.boolVal ? -1 : 0;
        return true;
    case VT_BSTR: {
        // Only spaces are trimmed, and one leading '+' is skipped because from_chars rejects it.
        // The whole rest must parse, so " +2.5 " gives 2.5, while "" or "   " fails.
        std::string text = WideToUtf8(BstrView(v.bstrVal));
        const char* first = text.data();
        const char* last = first + text.size();
        while (first < last && *first == ' ')
            ++first;
        while (last > first && last[-1] == ' ')
            --last;
        if (first < last && *first == '+')
            ++first;
        auto [end, ec] = std::from_chars(first, last, out);
        return ec == std::errc() && end == last && first != last;
    }
    default:
        return false;
    }
}

HRESULT ToInteger(double value, double low, double high, long long& out) {
    // Automation rounds half to even when it narrows to an integer.
    const double rounded = std::nearbyint(value);
    // The range is checked after rounding, e.g. for VT_I2 32767.4 rounds to 32767 and passes,
    // while 32767.5 rounds to 32768 and overflows. NaN and infinities fail too.
    if (std::isnan(rounded) || rounded < low || rounded > high)
        return DISP_E_OVERFLOW;
    out = static_cast<long long>(rounded);
    return S_OK;
}

std::u16string NumberText(double value) {
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same double, e.g.
    // 0.1 gives "0.1". A failure yields an empty string.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? Utf8ToWide(std::string(buffer, end)) : std::u16string();
}

} // namespace

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    VARIANT value;
    if (!Dereference(src, value))
        return DISP_E_BADVARTYPE;
    // Dereference only borrows the pointed-at value; VariantCopy turns it into an owned copy in
    // dest.
    return VariantCopy(dest, &value);
}

// The flags argument is ignored.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    VARIANT value;
    if (!Dereference(src, value))
        return DISP_E_BADVARTYPE;
    if (value.vt == vt)
        return VariantCopy(dest, &value);

    VARIANT result;
    VariantInit(&result);
    result.vt = vt;
    if (vt == VT_BSTR) {
        std::u16string text;
        if (value.vt == VT_BOOL) {
            text = value.boolVal ? u"True" : u"False";
        } else if (value.vt == VT_I2 || value.vt == VT_I4 || value.vt == VT_UI1) {
            double d;
            ToDouble(value, d);
            text = Utf8ToWide(std::to_string(static_cast<long long>(d)));
        } else if (value.vt == VT_R8) {
            text = NumberText(value.dblVal);
        } else if (value.vt != VT_EMPTY) {
            return DISP_E_TYPEMISMATCH;
        }
        result.bstrVal = SysAllocString(text);
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
    } else {
        double d;
        // A BSTR source is parsed here, so "300" asked for as VT_UI1 parses and then fails the 0
        // to 255 range check.
        if (!ToDouble(value, d))
            return DISP_E_TYPEMISMATCH;
        long long n = 0;
        HRESULT hr = S_OK;
        switch (vt) {
        case VT_I2:
            hr = ToInteger(d, std::numeric_limits<std::int16_t>::min(),
                           std::numeric_limits<std::int16_t>::max(), n);
            // The member is set even when hr failed; the result is then dropped before dest is
            // touched.
            result.iVal = static_cast<std::int16_t>(n);
            break;
        case VT_I4:
            hr = ToInteger(d, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), n);
            result.lVal = static_cast<LONG>(n);
            break;
        case VT_UI1:
            hr = ToInteger(d, 0, 255, n);
            result.bVal = static_cast<std::uint8_t>(n);
            break;
        case VT_R8:
            result.dblVal = d;
            break;
        case VT_BOOL:
            // Any nonzero number, including 0.5, becomes VARIANT_TRUE.
            result.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        default:
            return DISP_E_TYPEMISMATCH;
        }
        if (FAILED(hr))
            return hr;
    }
    // dest is cleared only after the conversion succeeded, so every failure above leaves it
    // unchanged.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}
