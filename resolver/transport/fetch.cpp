// One request read whole: open, scale progress by the length, read, close.
#include "resolver/transport/fetch.h"

#include "resolver/transport/eventfilesizetopercent.h"
#include "resolver/transport/httpfile.h"

namespace {

// The scaler's total is 0 until Open succeeds, so it reports the range's low end; GetLength then
// fills it in, and a length of 0 keeps the low end throughout.
template <class ReadBody> FetchResult Fetch(const FetchRequest& request, ReadBody&& readBody) {
    const ProgressRange range = request.range.value_or(ProgressRange{});
    CEventFileSizeToPercent scaled(range.low, range.high, 0, request.target);
    // The scaler is used only when there is both a range and a target; otherwise the raw values go
    // to the target, which may be null.
    CHttpFile http(request.proxy, request.range && request.target ? &scaled : request.target);
    TransferResult code = http.Open(request.url, WideString());
    if (code == TR_OK) {
        scaled.m_nTotal = http.GetLength();
        code = readBody(http);
    }
    // The reason is read before Close, which destroys the back-end holding it.
    FetchResult result{code, code == TR_CONNECT_FAILED ? http.FailureReason() : std::string()};
    http.Close();
    return result;
}

} // namespace

FetchResult FetchPage(const FetchRequest& request, WideString& text) {
    text.clear();
    return Fetch(request, [&](CHttpFile& http) { return http.ReadPage(text); });
}

FetchResult FetchBytes(const FetchRequest& request, std::vector<std::uint8_t>& body) {
    body.clear();
    return Fetch(request, [&](CHttpFile& http) { return http.ReadToMemory(body); });
}

FetchResult FetchToFile(const FetchRequest& request, const WideString& fileName) {
    return Fetch(request, [&](CHttpFile& http) { return http.DownloadToFile(fileName); });
}
