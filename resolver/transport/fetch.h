// One request read whole, the way every reader of the library makes it: open the address,
// scale the body's progress by the response's length, read the body, close.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "resolver/transport/eventbase.h"
#include "resolver/transport/transferresult.h"

/// The values Progress runs through over a body: `low` at its start, `high` at its end.
struct ProgressRange {
    std::int32_t low = 0;
    std::int32_t high = 100;
};

struct FetchRequest {
    WideString url;
    WideString proxy;             ///< "" for none, else "host:port"
    CEventBase* target = nullptr; ///< where Progress goes (not owned); may be null
    /// Progress scaled onto this range by the response's length (the low end throughout
    /// without one); without a range, the byte counts themselves are reported.
    std::optional<ProgressRange> range;
};

/// The code of a fetch, with the transport's reason when the request could not be made or
/// its body broke off (TR_CONNECT_FAILED); "" otherwise.
struct FetchResult {
    TransferResult code = TR_OK;
    std::string reason;
};

/// The body decoded from UTF-8 (HttpFile's ReadPage): TR_OK, TR_CONNECT_FAILED when the
/// request could not be made, TR_CANCELLED.
FetchResult FetchPage(const FetchRequest& request, WideString& text);

/// The body as bytes (ReadToMemory): TR_OK, TR_CONNECT_FAILED, TR_CANCELLED.
FetchResult FetchBytes(const FetchRequest& request, std::vector<std::uint8_t>& body);

/// The body into a new file, in resumable passes (DownloadToFile): TR_OK,
/// TR_CONNECT_FAILED, TR_CANCELLED or TR_FILE_ERROR.
FetchResult FetchToFile(const FetchRequest& request, const WideString& fileName);
