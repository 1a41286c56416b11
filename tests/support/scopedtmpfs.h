// A small file system of its own for a test: a disk that fills up, or one mounted read-only.
#pragma once

#include <cstddef>
#include <string>

/// A tmpfs of the given size mounted on a new temporary folder, read-only when asked;
/// unmounted and removed again when the object goes. Mounting needs the right to mount
/// (root with CAP_SYS_ADMIN); where the system refuses, Mounted() is false and Error()
/// says why, so the test can skip.
class ScopedTmpfs {
public:
    ScopedTmpfs(std::size_t bytes, bool readOnly);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Error() const { return m_error; }
    /// The mount point, without trailing "/".
    const std::string& Path() const { return m_path; }

    /// Writes the file at path until the file system has no room left; its size.
    static long long FillUp(const std::string& path);

private:
    std::string m_path;
    std::string m_error;
    bool m_mounted = false;
};
