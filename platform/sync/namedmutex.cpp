// Named mutexes over POSIX named semaphores.
#include "platform/sync/namedmutex.h"

#include <fcntl.h>
#include <semaphore.h>

NamedMutex::NamedMutex(const std::string& name) : m_name(name) {
    // The leading slash forms the POSIX semaphore name. O_CREAT opens an existing semaphore or
    // creates one with value 1, usable by this user only.
    sem_t* semaphore = sem_open(("/" + name).c_str(), O_CREAT, 0600, 1u);
    if (semaphore != SEM_FAILED)
        m_handle = semaphore;
}

NamedMutex::~NamedMutex() {
    if (m_handle)
        sem_close(static_cast<sem_t*>(m_handle));
}
