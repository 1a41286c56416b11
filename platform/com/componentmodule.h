// The module state of a component library: the lock count that decides whether the library
// may be unloaded, and the critical section its class factories create objects under.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/com/hresult.h"

class CComponentModule {
public:
    /// Every living object, every class factory reference and every LockServer(TRUE)
    /// holds one lock.
    long Lock() noexcept { return ++m_nLockCount; }
    long Unlock() noexcept { return --m_nLockCount; }
    long LockCount() const noexcept { return m_nLockCount; }
    /// DllCanUnloadNow's answer: S_OK when nothing holds a lock, else S_FALSE.
    HRESULT CanUnloadNow() const noexcept { return m_nLockCount == 0 ? S_OK : S_FALSE; }
    std::mutex& CriticalSection() noexcept { return m_criticalSection; }

private:
    std::atomic<long> m_nLockCount{0};
    std::mutex m_criticalSection;
};

/// The module object of the library that includes this: component libraries are built with
/// hidden visibility, so each has its own, made when it is first used.
inline CComponentModule& ComponentModule() {
    static CComponentModule module;
    return module;
}

/// A member that holds a module lock for the lifetime of the object it belongs to; declare
/// it first, so that it is released last.
class CModuleLock {
public:
    CModuleLock() noexcept { ComponentModule().Lock(); }
    ~CModuleLock() { ComponentModule().Unlock(); }
    CModuleLock(const CModuleLock&) = delete;
    CModuleLock& operator=(const CModuleLock&) = delete;
};
