// Downloading cover pictures.
#include "resolver/objectsupport/coverdownload.h"

#include <vector>

#include "resolver/objectsupport/resultcodes.h"
#include "resolver/transport/fetch.h"

// An empty address fails with VD_E_SITEERROR before any request; otherwise the picture goes to
// fileName with progress 0 to 100 sent to target, and the transfer result is mapped to a component
// code.
HRESULT SaveCoverPicture(const WideString& url, const WideString& proxy, CEventBase* target,
                         const WideString& fileName, std::string* failure) {
    if (url.empty())
        return VD_E_SITEERROR;
    const FetchResult fetched = FetchToFile({url, proxy, target, ProgressRange{0, 100}}, fileName);
    if (failure)
        *failure = fetched.reason;
    return TransferResultToHResult(fetched.code);
}

HRESULT ReadCoverPicture(const WideString& url, const WideString& proxy, CEventBase* target, VARIANT* cover) {
    // A missing address or a failed download is not an error: S_OK returns with cover untouched.
    if (url.empty())
        return S_OK;
    std::vector<std::uint8_t> picture;
    if (FetchBytes({url, proxy, target, ProgressRange{0, 100}}, picture).code != TR_OK)
        return S_OK;
    return MakeByteArrayVariant(picture.data(), picture.size(), cover);
}
