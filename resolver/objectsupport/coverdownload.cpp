// Downloading cover pictures.
#include "resolver/objectsupport/coverdownload.h"

#include <cstring>
#include <vector>

#include "resolver/objectsupport/resultcodes.h"
#include "resolver/transport/eventfilesizetopercent.h"
#include "resolver/transport/httpfile.h"

HRESULT SaveCoverPicture(const WideString& url, const WideString& proxy, CEventBase* target,
                         const WideString& fileName) {
    if (url.empty())
        return VD_E_SITEERROR;
    CEventFileSizeToPercent percent(0, 100, 0, target);
    CHttpFile http(proxy, &percent);
    if (http.Open(url, WideString()) != TR_OK)
        return VD_E_CONNECT;
    percent.m_nTotal = http.GetLength();
    const TransferResult result = http.DownloadToFile(fileName);
    http.Close();
    return TransferResultToHResult(result);
}

HRESULT ReadCoverPicture(const WideString& url, const WideString& proxy, CEventBase* target, VARIANT* cover) {
    if (url.empty())
        return S_OK;
    CEventFileSizeToPercent percent(0, 100, 0, target);
    CHttpFile http(proxy, &percent);
    if (http.Open(url, WideString()) != TR_OK)
        return S_OK;
    percent.m_nTotal = http.GetLength();
    std::vector<std::uint8_t> picture;
    const TransferResult result = http.ReadToMemory(picture);
    http.Close();
    if (result != TR_OK)
        return S_OK;

    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(picture.size()));
    if (!array)
        return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        return E_OUTOFMEMORY;
    }
    if (!picture.empty())
        std::memcpy(data, picture.data(), picture.size());
    SafeArrayUnaccessData(array);
    cover->vt = VT_ARRAY | VT_UI1;
    cover->parray = array;
    return S_OK;
}
