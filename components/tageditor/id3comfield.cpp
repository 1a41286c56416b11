// Reading and changing one field of a picture frame through automation types.
#include "components/tageditor/id3comfield.h"

#include <new>

#include "components/tageditor/tagtypelibrary.h"

namespace {

/// The byte array a VARIANT holds, directly or by reference; null for anything else.
SAFEARRAY* ByteArrayOf(const VARIANT& data) {
    // One level of by-reference Variant is unwrapped first, because a script that passes a
    // variable hands over VT_BYREF | VT_VARIANT rather than the array itself.
    const VARIANT* value = &data;
    if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
        value = value->pvarVal;
    if (value->vt == (VT_ARRAY | VT_UI1))
        return value->parray;
    // For a by-reference array, byref points at the caller's SAFEARRAY pointer, so it is read
    // through one more indirection.
    if (value->vt == (VT_BYREF | VT_ARRAY | VT_UI1) && value->byref)
        return *static_cast<SAFEARRAY**>(value->byref);
    // Any other type, including arrays of elements other than bytes, gives null, which set_Binary
    // reports as a type mismatch.
    return nullptr;
}

// Empty or Null, after the same one-level unwrap, means "no data": set_Binary clears the picture's
// bytes for it instead of asking for an array.
bool IsNothing(const VARIANT& data) {
    const VARIANT* value = &data;
    if (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
        value = value->pvarVal;
    return value->vt == VT_EMPTY || value->vt == VT_NULL;
}

} // namespace

// The three fields a picture frame offers; Create and CID3ComFrame::get_Field both refuse every
// other field type through this.
bool CID3ComField::HasField(LONG fieldType) {
    return fieldType == ID3_FIELD_DATA || fieldType == ID3_FIELD_MIMETYPE ||
           fieldType == ID3_FIELD_PICTURETYPE;
}

IID3ComField* CID3ComField::Create(std::shared_ptr<CTagPicture> picture, LONG fieldType) noexcept {
    if (!picture || !HasField(fieldType))
        return nullptr;
    // The nothrow new turns a memory shortage into a null result instead of an exception escaping
    // a noexcept function.
    return new (std::nothrow) CID3ComField(std::move(picture), fieldType);
}

const InterfaceDescription& CID3ComField::Description() {
    return ID3ComFieldDescription();
}

HRESULT CID3ComField::get_Long(LONG* value) noexcept {
    if (!value)
        return E_POINTER;
    // Only the picture type is a number; asking the data or MIME type field for a Long gives
    // E_INVALIDARG.
    if (m_fieldType != ID3_FIELD_PICTURETYPE)
        return E_INVALIDARG;
    *value = m_picture->type;
    return S_OK;
}

// The accepted range is 0 to 255, so 255 is stored and 256 or -1 is refused without touching the
// picture.
HRESULT CID3ComField::set_Long(LONG value) noexcept {
    // The picture type is one byte in the frame.
    if (m_fieldType != ID3_FIELD_PICTURETYPE || value < 0 || value > 255)
        return E_INVALIDARG;
    // The picture is shared with the tag document, so this change is written by the next SaveV2
    // without further calls.
    m_picture->type = value;
    return S_OK;
}

HRESULT CID3ComField::get_Text(LONG item, BSTR* text) noexcept {
    if (!text)
        return E_POINTER;
    *text = nullptr;
    // Only item 0 exists, as the frame holds a single MIME type; *text was nulled above so a
    // refused call never leaves a stale pointer behind.
    if (m_fieldType != ID3_FIELD_MIMETYPE || item != 0)
        return E_INVALIDARG;
    // Each stored byte becomes one UTF-16 unit.
    const std::u16string wide(m_picture->mimeType.begin(), m_picture->mimeType.end());
    *text = SysAllocString(wide);
    return *text ? S_OK : E_OUTOFMEMORY;
}

// The whole text is converted before anything is stored, so "image/png" replaces the MIME type
// while a text holding any character above U+00FF is refused and the old MIME type stays.
HRESULT CID3ComField::set_Text(LONG item, BSTR text) noexcept {
    if (m_fieldType != ID3_FIELD_MIMETYPE || item != 0)
        return E_INVALIDARG;
    // A MIME type is stored as Latin-1 text.
    std::string latin1;
    for (char16_t c : BstrView(text)) {
        if (c > 0xFF)
            return E_INVALIDARG;
        latin1 += static_cast<char>(c);
    }
    m_picture->mimeType = std::move(latin1);
    return S_OK;
}

HRESULT CID3ComField::get_Binary(VARIANT* data) noexcept {
    if (!data)
        return E_POINTER;
    // VariantInit runs before the field check, so the caller gets an Empty variant on every
    // failure path.
    VariantInit(data);
    if (m_fieldType != ID3_FIELD_DATA)
        return E_INVALIDARG;
    return MakeByteArrayVariant(m_picture->data.data(), m_picture->data.size(), data);
}

HRESULT CID3ComField::set_Binary(VARIANT data) noexcept {
    if (m_fieldType != ID3_FIELD_DATA)
        return E_INVALIDARG;
    if (IsNothing(data)) {
        m_picture->data.clear();
        return S_OK;
    }
    SAFEARRAY* array = ByteArrayOf(data);
    // Only a one-dimensional byte array is taken; a two-dimensional one gives DISP_E_TYPEMISMATCH.
    if (!array || SafeArrayGetDim(array) != 1)
        return DISP_E_TYPEMISMATCH;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return DISP_E_TYPEMISMATCH;
    // The bounds are inclusive and need not start at 0: lower 1 and upper 10 give 10 bytes. The
    // long long keeps upper - lower + 1 from overflowing LONG, and upper below lower gives 0.
    const auto count =
        static_cast<std::size_t>(upper >= lower ? static_cast<long long>(upper) - lower + 1 : 0);
    void* bytes = nullptr;
    // SafeArrayAccessData locks the array, so each path after it, including the bad_alloc one,
    // must call SafeArrayUnaccessData.
    if (FAILED(SafeArrayAccessData(array, &bytes)))
        return E_FAIL;
    try {
        const auto* first = static_cast<const std::uint8_t*>(bytes);
        // assign can throw bad_alloc for a large picture; it is caught because the method is
        // noexcept.
        m_picture->data.assign(first, first + count);
    } catch (const std::bad_alloc&) {
        SafeArrayUnaccessData(array);
        return E_OUTOFMEMORY;
    }
    SafeArrayUnaccessData(array);
    return S_OK;
}
