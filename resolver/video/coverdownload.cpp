// Downloading cover pictures.
#include "resolver/video/coverdownload.h"

#include <cstring>
#include <vector>

#include "resolver/transport/fetch.h"
#include "resolver/video/resultcodes.h"

// With an empty address no request is made; otherwise *failure receives the transport's reason for
// any result.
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
    // A missing address or an unreadable picture is not an error: S_OK leaves *cover as it stands.
    if (url.empty())
        return S_OK;
    std::vector<std::uint8_t> picture;
    if (FetchBytes({url, proxy, target, ProgressRange{0, 100}}, picture).code != TR_OK)
        return S_OK;

    // One element per byte, with lower bound 0.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(picture.size()));
    if (!array)
        return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        return E_OUTOFMEMORY;
    }
    // An empty picture is not copied at all, because the data pointer of an empty vector may be
    // null.
    if (!picture.empty())
        std::memcpy(data, picture.data(), picture.size());
    SafeArrayUnaccessData(array);
    // *cover is set only after the copy, so an E_OUTOFMEMORY return leaves it unchanged.
    cover->vt = VT_ARRAY | VT_UI1;
    cover->parray = array;
    return S_OK;
}
