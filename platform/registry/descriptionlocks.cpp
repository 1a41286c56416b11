// Open file description locks for SQLite, through the system calls its unix layer lets a
// program replace.
#include "platform/registry/descriptionlocks.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>

#include <sqlite3.h>

namespace registry_internal {
namespace {

// A child made by fork() shares its parent's open file descriptions, and with them their
// locks, while it also inherits SQLite's copy of the parent's lock bookkeeping: locking
// through those descriptions would let both take the same write lock at once. A forked
// child therefore keeps to the classic per-process locks, which are its own.
std::atomic<bool> s_forkedChild{false};

int DescriptionLockCommand(int command) {
    switch (command) {
    case F_SETLK:
        return F_OFD_SETLK;
    case F_SETLKW:
        return F_OFD_SETLKW;
    case F_GETLK:
        return F_OFD_GETLK;
    default:
        return -1;
    }
}

// SQLite calls fcntl for its locks and for descriptor flags; only the record locks change.
// The third argument is passed on as a pointer, as the C library's own fcntl does.
int DescriptionLockingFcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const int descriptionCommand = DescriptionLockCommand(command);
    if (descriptionCommand < 0 || s_forkedChild.load(std::memory_order_relaxed))
        return ::fcntl(fd, command, argument);
    auto* lock = static_cast<struct flock*>(argument);
    // Open file description locks have no owning process; the kernel demands 0 here.
    const pid_t pid = lock->l_pid;
    lock->l_pid = 0;
    const int result = ::fcntl(fd, descriptionCommand, lock);
    if (result == 0 || errno != EINVAL)
        return result;
    lock->l_pid = pid;
    return ::fcntl(fd, command, lock); // a file system without them
}

} // namespace

void UseOpenFileDescriptionLocks() {
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_atfork(nullptr, nullptr, [] { s_forkedChild.store(true, std::memory_order_relaxed); });
        sqlite3_vfs* files = sqlite3_vfs_find("unix");
        if (files && files->iVersion >= 3 && files->xSetSystemCall)
            files->xSetSystemCall(files, "fcntl",
                                  reinterpret_cast<sqlite3_syscall_ptr>(&DescriptionLockingFcntl));
    });
}

namespace {

// Installed when the library is loaded, before any code of the process opens a database:
// changing the locks under a connection that holds some would strand them.
[[maybe_unused]] const bool s_installedAtLoad = (UseOpenFileDescriptionLocks(), true);

} // namespace

} // namespace registry_internal
