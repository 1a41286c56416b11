// The library's module state: the lock count that DllCanUnloadNow reads, and the
// critical section the class factories create objects under.
#pragma once

#include <atomic>
#include <mutex>

class CVidrakeModule {
public:
    /// Every living object and every class factory reference holds one lock.
    long Lock() { return ++m_lockCount; }
    long Unlock() { return --m_lockCount; }
    long LockCount() const { return m_lockCount; }
    std::mutex& CriticalSection() { return m_criticalSection; }

private:
    std::atomic<long> m_lockCount{0};
    std::mutex m_criticalSection;
};

/// The one module object, created when the library is loaded.
CVidrakeModule& VidrakeModule();
