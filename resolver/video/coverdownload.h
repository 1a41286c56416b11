// Cover pictures, shared by the video and the playlist object: saved to a file or
// returned as bytes, with progress in percent.
#pragma once

#include <string>

#include "platform/com/variant.h"
#include "platform/text/text.h"
#include "resolver/transport/eventbase.h"

/// Downloads the picture at url into fileName through proxy, reporting 0-100 to target.
/// VD_E_SITEERROR when there is no address; otherwise the mapped transfer result, and for
/// VD_E_CONNECT the transport's reason in *failure when it is given.
HRESULT SaveCoverPicture(const WideString& url, const WideString& proxy, CEventBase* target,
                         const WideString& fileName, std::string* failure = nullptr);

/// Reads the picture at url into *cover as a byte array (VT_ARRAY | VT_UI1). *cover must
/// hold VT_NULL already; it stays so when there is no address or the picture cannot be read.
HRESULT ReadCoverPicture(const WideString& url, const WideString& proxy, CEventBase* target, VARIANT* cover);
