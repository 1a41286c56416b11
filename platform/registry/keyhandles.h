// The table of open key handles: what each HKEY stands for, checked on every use.
#pragma once

#include <cstdint>

#include "platform/registry/registry.h"

namespace registry_internal {

/// What a handle refers to. databaseId 0 (the roots) matches every database.
struct KeyReference {
    std::int64_t keyId = 0;
    REGSAM access = 0;
    std::int64_t databaseId = 0;
};

/// The key behind handle, copied out so that a concurrent RegCloseKey cannot pull it away;
/// false for a handle that is not open (also null or a closed one).
bool LookUpHandle(HKEY handle, KeyReference* reference);
HKEY AddHandle(const KeyReference& reference);
/// False when handle was not open; closing a root succeeds and does nothing.
bool RemoveHandle(HKEY handle);

} // namespace registry_internal
