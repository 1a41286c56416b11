// The fallback transport back-end: direct or named proxy, no seeking.
#include "resolver/transport/winhttpfile.h"

std::int64_t CWinHttpFile::Seek(std::int64_t, SeekOrigin) {
    return -1;
}
