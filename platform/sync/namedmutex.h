// Named mutexes that every process of the user can open by name.
#pragma once

#include <string>

/// A named mutex, opened (created when missing) and not owned, open for the life of the
/// object. Nothing tells whether another process had it open before: the program only
/// marks that it runs, for the maker's installers to see.
///
/// On this platform the mutex is a POSIX named semaphore "/" + name with one free slot;
/// its name outlives the processes, as the object of a mutex that is never taken needs
/// no cleaning up.
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    /// Whether the mutex could be opened; a failure is harmless to the program.
    bool IsOpen() const { return m_handle != nullptr; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    void* m_handle = nullptr;
};
