// CID3ComFrame: an attached-picture frame of the tag, handing out its fields.
#pragma once

#include <memory>

#include "components/tageditor/tagdocument.h"
#include "interfaces/tageditorinterface.h"
#include "platform/com/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "platform/com/refcountedobject.h"

class CID3ComFrame final : public CRefCountedObject<CDispatchImpl<CID3ComFrame, IID3ComFrame>, IDispatch> {
public:
    /// A new frame object (one reference) over picture; null when memory is short.
    static IID3ComFrame* Create(std::shared_ptr<CTagPicture> picture) noexcept;
    static const InterfaceDescription& Description();

    HRESULT get_ID(LONG* frameType) noexcept override;
    HRESULT get_Field(LONG fieldType, IID3ComField** field) noexcept override;

private:
    explicit CID3ComFrame(std::shared_ptr<CTagPicture> picture) : m_picture(std::move(picture)) {}
    ~CID3ComFrame() override = default;

    CModuleLock m_moduleLock;
    std::shared_ptr<CTagPicture> m_picture; // shared with the tag, so edits reach its next save
};
