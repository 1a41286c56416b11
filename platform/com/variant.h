// VARIANT, the automation value, and the one-dimensional SAFEARRAY it carries arrays in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com/bstr.h"

struct IDispatch;
struct SAFEARRAY;

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_LPSTR = 30, // only in type descriptions: a narrow string argument
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        std::int16_t iVal;
        LONG lVal;
        std::uint8_t bVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        std::int16_t* piVal;
        LONG* plVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

/// Sets vt to VT_EMPTY without looking at the old content.
void VariantInit(VARIANT* v);
/// Frees what the variant owns (BSTR, interface reference, array) and empties it;
/// by-reference variants own nothing.
HRESULT VariantClear(VARIANT* v);
/// Deep copy: clears dest, then copies BSTRs and arrays and adds references.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
/// Like VariantCopy, but a by-reference source is copied as the value it points at.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
/// Converts between VT_I2, VT_I4, VT_UI1, VT_R8, VT_BOOL and VT_BSTR (by-reference
/// sources are followed). DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it cannot.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

/// A one-dimensional array of VT_UI1, VT_I2, VT_I4, VT_R8, VT_BSTR or VT_VARIANT elements.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    VARTYPE vt;
    SAFEARRAYBOUND rgsabound[1];
};

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
/// Frees the array and its elements; refused (DISP_E_ARRAYISLOCKED) while data is accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
UINT SafeArrayGetDim(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
/// Element access by index; BSTR and VARIANT elements are copied in and out.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* element);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* element);
/// Puts a copy of count bytes into *value as a byte array (VT_ARRAY | VT_UI1, lower bound 0),
/// the form pictures travel in. *value must be empty; E_OUTOFMEMORY leaves it so.
HRESULT MakeByteArrayVariant(const void* bytes, std::size_t count, VARIANT* value);

inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000D);

/// Owns one VARIANT and clears it when it goes.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
    Variant& operator=(const Variant& other) {
        if (this != &other)
            VariantCopy(this, &other);
        return *this;
    }
    ~Variant() { VariantClear(this); }
    VARIANT* Put() {
        VariantClear(this);
        return this;
    }
};
