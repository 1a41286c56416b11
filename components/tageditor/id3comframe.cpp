// The picture frame object: its type and its three fields.
#include "components/tageditor/id3comframe.h"

#include <new>

#include "components/tageditor/id3comfield.h"
#include "components/tageditor/tagtypelibrary.h"

// A null picture gives null, and the nothrow new gives null when memory is short, so callers test
// the result for both.
IID3ComFrame* CID3ComFrame::Create(std::shared_ptr<CTagPicture> picture) noexcept {
    if (!picture)
        return nullptr;
    return new (std::nothrow) CID3ComFrame(std::move(picture));
}

const InterfaceDescription& CID3ComFrame::Description() {
    return ID3ComFrameDescription();
}

HRESULT CID3ComFrame::get_ID(LONG* frameType) noexcept {
    if (!frameType)
        return E_POINTER;
    *frameType = ID3_FRAME_PICTURE;
    return S_OK;
}

HRESULT CID3ComFrame::get_Field(LONG fieldType, IID3ComField** field) noexcept {
    if (!field)
        return E_POINTER;
    *field = nullptr;
    // A field type the picture frame lacks gives S_FALSE with a null field. Each call makes a new
    // field object over the same shared picture, so edits through any of them reach the same
    // frame.
    if (!CID3ComField::HasField(fieldType))
        return S_FALSE; // a field this frame does not have
    *field = CID3ComField::Create(m_picture, fieldType);
    return *field ? S_OK : E_OUTOFMEMORY;
}
