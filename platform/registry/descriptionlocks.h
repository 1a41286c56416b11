// SQLite's file locks held by the open file, not by the process, so that no other code of
// the process can drop them.
#pragma once

namespace registry_internal {

/// Makes every lock SQLite's unix file system layer takes in this process an open file
/// description lock (F_OFD_SETLK and friends) instead of a classic POSIX record lock.
///
/// A POSIX lock belongs to the process: any close() of the locked file by any code of the
/// process (a file dialog that reads the files of the folder it lists, say) silently drops
/// every lock the process holds on it. Another process then believes it is the database's
/// last user, checkpoints and deletes the write-ahead log and the shared-memory file this
/// process still writes to, and writes are lost. An open file description lock lives as
/// long as SQLite's own descriptor, whatever else opens and closes the file. It conflicts
/// with classic POSIX locks, so processes that use SQLite's plain locking (the sqlite3
/// program, an older build) still wait for this one and the other way round. The file
/// format, the write-ahead log and the shared memory stay as they are.
///
/// Takes effect once for the whole process (SQLite's system-call table is shared by all
/// its unix file systems); the registry library calls it when it is loaded, before any
/// database is opened. Where the kernel or the file system has no such locks, and in a
/// child made by fork(), the classic ones are used.
void UseOpenFileDescriptionLocks();

} // namespace registry_internal
