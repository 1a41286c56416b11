// Forwarding the tag-writing calls to the tag editor object.
#include "packages/wrappers/id3comtag.h"

HRESULT TID3ComTag::Link(const std::u16string& path) {
    Bstr text(path);
    return DefaultInterface()->Link(text.Get());
}

HRESULT TID3ComTag::SetText(HRESULT (IID3ComTag::*setter)(BSTR) noexcept, const std::u16string& text) {
    // "" travels as an empty BSTR, which the object takes as an empty field.
    Bstr value(text);
    return (DefaultInterface()->*setter)(value.Get());
}

HRESULT TID3ComTag::set_UserText(const std::u16string& description, const std::u16string& text) {
    Bstr name(description);
    Bstr value(text);
    return DefaultInterface()->set_UserText(name.Get(), value.Get());
}

ComPtr<IID3ComFrame> TID3ComTag::FindFrameINT32(LONG frameType, LONG fieldType, LONG value, bool create) {
    IID3ComFrame* frame = nullptr;
    const HRESULT hr = DefaultInterface()->FindFrameINT32(frameType, fieldType, value,
                                                          create ? VARIANT_TRUE : VARIANT_FALSE, &frame);
    if (FAILED(hr)) {
        if (frame)
            frame->Release();
        return nullptr;
    }
    return ComPtr<IID3ComFrame>::Attach(frame);
}
