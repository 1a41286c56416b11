// The small result codes of transfers, mapped to component result codes at the interface.
#pragma once

#include <cstdint>

enum TransferResult : std::int32_t {
    TR_OK = 0,             ///< done
    TR_CONNECT_FAILED = 1, ///< the request could not be made, or the body could not be completed
    TR_CANCELLED = 2,      ///< a progress handler asked to stop
    TR_FILE_ERROR = 3,     ///< the local file could not be created or written
};
