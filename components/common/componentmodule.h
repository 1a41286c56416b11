// The module state of a component library: its lock count, which decides whether the
// library may be unloaded. Each library that includes this has its own count.
#pragma once

#include <atomic>

#include "platform/com/hresult.h"

/// Live objects plus server locks of this library.
inline std::atomic<long>& ModuleLockCount() {
    static std::atomic<long> count{0};
    return count;
}
inline void LockModule() {
    ModuleLockCount().fetch_add(1);
}
inline void UnlockModule() {
    ModuleLockCount().fetch_sub(1);
}
/// DllCanUnloadNow's answer.
inline HRESULT ModuleCanUnload() {
    return ModuleLockCount().load() == 0 ? S_OK : S_FALSE;
}

/// A member that holds a module lock for the lifetime of the object it belongs to.
class CModuleLockHolder {
public:
    CModuleLockHolder() { LockModule(); }
    ~CModuleLockHolder() { UnlockModule(); }
    CModuleLockHolder(const CModuleLockHolder&) = delete;
    CModuleLockHolder& operator=(const CModuleLockHolder&) = delete;
};
