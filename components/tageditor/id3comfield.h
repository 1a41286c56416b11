// CID3ComField: one field of an attached-picture frame (data, MIME type or picture type).
#pragma once

#include <memory>

#include "components/tageditor/tagdocument.h"
#include "interfaces/tageditorinterface.h"
#include "platform/com/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/refcountedobject.h"

class CID3ComField final : public CRefCountedObject<CDispatchImpl<CID3ComField, IID3ComField>, IDispatch> {
public:
    /// A new field object (one reference) for fieldType of picture; null when the frame
    /// has no such field or memory is short.
    static IID3ComField* Create(std::shared_ptr<CTagPicture> picture, LONG fieldType) noexcept;
    static bool HasField(LONG fieldType);
    static const InterfaceDescription& Description();

    HRESULT get_Long(LONG* value) noexcept override;
    HRESULT set_Long(LONG value) noexcept override;
    HRESULT get_Text(LONG item, BSTR* text) noexcept override;
    HRESULT set_Text(LONG item, BSTR text) noexcept override;
    HRESULT get_Binary(VARIANT* data) noexcept override;
    HRESULT set_Binary(VARIANT data) noexcept override;

private:
    CID3ComField(std::shared_ptr<CTagPicture> picture, LONG fieldType)
        : m_picture(std::move(picture)), m_fieldType(fieldType) {}
    ~CID3ComField() override = default;

    CModuleLock m_moduleLock;
    std::shared_ptr<CTagPicture> m_picture;
    LONG m_fieldType;
};
