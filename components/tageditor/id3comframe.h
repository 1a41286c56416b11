// CID3ComFrame: an attached-picture frame of the tag, handing out its fields.
#pragma once

#include <atomic>
#include <memory>

#include "components/common/componentmodule.h"
#include "platform/com/dispatchimpl.h"
#include "components/tageditor/tagdocument.h"
#include "interfaces/tageditorinterface.h"

class CID3ComFrame final : public CDispatchImpl<CID3ComFrame, IID3ComFrame> {
public:
    /// A new frame object (one reference) over picture; null when memory is short.
    static IID3ComFrame* Create(std::shared_ptr<CTagPicture> picture) noexcept;
    static const InterfaceDescription& Description();

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    HRESULT get_ID(LONG* frameType) noexcept override;
    HRESULT get_Field(LONG fieldType, IID3ComField** field) noexcept override;

private:
    explicit CID3ComFrame(std::shared_ptr<CTagPicture> picture) : m_picture(std::move(picture)) {}
    ~CID3ComFrame() = default;

    CModuleLockHolder m_moduleLock;
    std::atomic<ULONG> m_references{1};
    std::shared_ptr<CTagPicture> m_picture; // shared with the tag, so edits reach its next save
};
