// The table of open key handles.
#include "platform/registry/keyhandles.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/registry/database.h"

struct RegistryKeyHandle {
    registry_internal::KeyReference reference;
};

namespace registry_internal {
namespace {

// Handles are shared by all threads, as the key handles of the platform are; a lookup
// table instead of trusting the pointer keeps a stale or foreign handle from crashing.
std::mutex g_mutex;
std::unordered_map<HKEY, std::unique_ptr<RegistryKeyHandle>>& Handles() {
    static auto* handles = new std::unordered_map<HKEY, std::unique_ptr<RegistryKeyHandle>>;
    return *handles;
}

} // namespace

bool LookUpHandle(HKEY handle, KeyReference* reference) {
    if (handle == HKEY_CLASSES_ROOT || handle == HKEY_CURRENT_USER) {
        *reference = {handle == HKEY_CLASSES_ROOT ? ClassesRootId : CurrentUserId, KEY_ALL_ACCESS, 0};
        return true;
    }
    std::lock_guard lock(g_mutex);
    const auto found = Handles().find(handle);
    if (found == Handles().end())
        return false;
    *reference = found->second->reference;
    return true;
}

HKEY AddHandle(const KeyReference& reference) {
    auto handle = std::make_unique<RegistryKeyHandle>(RegistryKeyHandle{reference});
    HKEY key = handle.get();
    std::lock_guard lock(g_mutex);
    Handles().emplace(key, std::move(handle));
    return key;
}

bool RemoveHandle(HKEY handle) {
    if (handle == HKEY_CLASSES_ROOT || handle == HKEY_CURRENT_USER)
        return true;
    std::lock_guard lock(g_mutex);
    return Handles().erase(handle) != 0;
}

} // namespace registry_internal
