// One-dimensional SAFEARRAYs of the element types automation values use here.
#include "platform/com/variant.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Bytes per element for the supported types; 0 marks any other VARTYPE, which makes
// SafeArrayCreateVector, and so SafeArrayCreate, return null for it.
ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_UI1:
        return 1;
    case VT_I2:
        return 2;
    case VT_I4:
        return 4;
    case VT_R8:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

bool IndexToOffset(SAFEARRAY* array, const LONG* index, std::size_t& offset) {
    // Works in long long so that subtracting the lower bound cannot overflow. With lLbound 1 and 3
    // elements, index 1 gives offset 0, index 3 gives 2 * cbElements, and index 0 or 4 fails.
    const long long i = static_cast<long long>(*index) - array->rgsabound[0].lLbound;
    if (i < 0 || i >= static_cast<long long>(array->rgsabound[0].cElements))
        return false;
    offset = static_cast<std::size_t>(i) * array->cbElements;
    return true;
}

void DestroyElements(SAFEARRAY* array) {
    const ULONG count = array->rgsabound[0].cElements;
    // Only BSTR and VARIANT elements own memory; numeric elements need nothing freed one by one.
    if (array->vt == VT_BSTR) {
        auto* items = static_cast<BSTR*>(array->pvData);
        for (ULONG i = 0; i < count; ++i)
            SysFreeString(items[i]);
    } else if (array->vt == VT_VARIANT) {
        auto* items = static_cast<VARIANT*>(array->pvData);
        for (ULONG i = 0; i < count; ++i)
            VariantClear(&items[i]);
    }
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    if (dims != 1 || !bounds)
        return nullptr;
    return SafeArrayCreateVector(vt, bounds[0].lLbound, bounds[0].cElements);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    const ULONG size = ElementSize(vt);
    if (size == 0)
        return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->cbElements = size;
    array->vt = vt;
    array->rgsabound[0] = {elements, lowerBound};
    // calloc leaves BSTR elements null and VARIANT elements VT_EMPTY.
    array->pvData = std::calloc(elements ? elements : 1, size);
    // Asking for at least one element keeps pvData non-null even for an empty array, so a null
    // pvData here can only mean the allocation failed.
    if (!array->pvData) {
        std::free(array);
        return nullptr;
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return S_OK;
    // A locked array is refused whole and nothing is freed; each SafeArrayAccessData must first be
    // matched by a SafeArrayUnaccessData.
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    DestroyElements(array);
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data)
        return E_INVALIDARG;
    // Each access raises cLocks, and SafeArrayDestroy refuses the array until every access has had
    // its matching unaccess.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (!array)
        return E_INVALIDARG;
    // An unaccess without a prior access is refused and leaves cLocks at zero.
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The upper bound is lLbound + cElements - 1, summed in long long: lLbound 5 with 3 elements gives
// 7, and an empty array with lLbound 0 gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(array->rgsabound[0].lLbound +
                               static_cast<long long>(array->rgsabound[0].cElements) - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array ? array->cDims : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = array->vt;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
    if (!array || !copy)
        return E_INVALIDARG;
    // The copy gets the same type, lower bound and count, and starts out with null BSTRs and empty
    // VARIANTs.
    const ULONG count = array->rgsabound[0].cElements;
    SAFEARRAY* result = SafeArrayCreateVector(array->vt, array->rgsabound[0].lLbound, count);
    if (!result)
        return E_OUTOFMEMORY;
    if (array->vt == VT_BSTR) {
        auto* from = static_cast<BSTR*>(array->pvData);
        auto* to = static_cast<BSTR*>(result->pvData);
        for (ULONG i = 0; i < count; ++i) {
            // Each non-null BSTR is duplicated at its full length, so embedded nulls survive, and
            // null elements stay null. On failure, destroying the result frees the strings copied
            // so far.
            if (from[i] && !(to[i] = SysAllocStringLen(from[i], SysStringLen(from[i])))) {
                SafeArrayDestroy(result);
                return E_OUTOFMEMORY;
            }
        }
    } else if (array->vt == VT_VARIANT) {
        auto* from = static_cast<VARIANT*>(array->pvData);
        auto* to = static_cast<VARIANT*>(result->pvData);
        for (ULONG i = 0; i < count; ++i) {
            // The target element is VT_EMPTY from calloc, so VariantCopy has nothing to clear
            // before it makes its copy.
            HRESULT hr = VariantCopy(&to[i], &from[i]);
            if (FAILED(hr)) {
                SafeArrayDestroy(result);
                return hr;
            }
        }
    } else if (count) {
        // Numeric elements hold no pointers, so a byte copy is complete; an empty array skips it.
        std::memcpy(result->pvData, array->pvData, std::size_t{count} * array->cbElements);
    }
    *copy = result;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* element) {
    std::size_t offset;
    if (!array || !index || !element)
        return E_INVALIDARG;
    if (!IndexToOffset(array, index, offset))
        return DISP_E_BADINDEX;
    const char* at = static_cast<const char*>(array->pvData) + offset;
    // For BSTR and VARIANT arrays the caller receives its own copy and must free or clear it; the
    // element in the array is left as it was.
    if (array->vt == VT_BSTR) {
        BSTR source = *reinterpret_cast<const BSTR*>(at);
        BSTR copy = source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr;
        if (source && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    if (array->vt == VT_VARIANT) {
        auto* out = static_cast<VARIANT*>(element);
        // out may hold leftover bytes; initialising it keeps VariantCopy from treating them as a
        // value to clear.
        VariantInit(out);
        return VariantCopy(out, reinterpret_cast<const VARIANT*>(at));
    }
    std::memcpy(element, at, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const void* element) {
    std::size_t offset;
    // A null element is allowed only for BSTR arrays, where it stores a null string.
    if (!array || !index || (!element && array->vt != VT_BSTR))
        return E_INVALIDARG;
    if (!IndexToOffset(array, index, offset))
        return DISP_E_BADINDEX;
    char* at = static_cast<char*>(array->pvData) + offset;
    if (array->vt == VT_BSTR) {
        // Like the platform's, a BSTR element is passed as the BSTR itself.
        auto source = static_cast<const OLECHAR*>(element);
        BSTR copy = source ? SysAllocStringLen(source, SysStringLen(const_cast<BSTR>(source))) : nullptr;
        if (source && !copy)
            return E_OUTOFMEMORY;
        // The old string is freed only after the copy has succeeded, so a failed allocation leaves
        // the element unchanged.
        SysFreeString(*reinterpret_cast<BSTR*>(at));
        *reinterpret_cast<BSTR*>(at) = copy;
        return S_OK;
    }
    if (array->vt == VT_VARIANT)
        return VariantCopy(reinterpret_cast<VARIANT*>(at), static_cast<const VARIANT*>(element));
    std::memcpy(at, element, array->cbElements);
    return S_OK;
}

HRESULT MakeByteArrayVariant(const void* bytes, std::size_t count, VARIANT* value) {
    // Lower bound 0, so bytes[0] is element 0. The variant is overwritten without being cleared,
    // so it must not own a value yet; clearing it afterwards destroys the array.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
    if (!array)
        return E_OUTOFMEMORY;
    if (count != 0)
        std::memcpy(array->pvData, bytes, count);
    value->vt = VT_ARRAY | VT_UI1;
    value->parray = array;
    return S_OK;
}
