// Test helper: runs a check in a child process for which the registry database cannot be
// written, the way a write-protected file or folder (or a read-only mount) stops a user.
#pragma once

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/registry.h"

/// What loses its write permission.
enum class ReadOnlyPart {
    File,         ///< the database file; its folder stays writable
    Folder,       ///< the folder, so nothing can be created beside the writable file
    FileAndFolder ///< both
};

inline const char* ReadOnlyPartName(ReadOnlyPart part) {
    switch (part) {
    case ReadOnlyPart::File:
        return "File";
    case ReadOnlyPart::Folder:
        return "Folder";
    default:
        return "FileAndFolder";
    }
}

/// Runs check in a forked child after taking the write permission from part of database (a
/// file directly in its own folder). Permissions do not stop root, so a child of root runs
/// as the user nobody. The permissions are put back afterwards. Returns what check returned
/// (empty for success), or why the child could not run it.
inline std::string RunOnReadOnlyRegistry(const std::filesystem::path& database, ReadOnlyPart part,
                                         const std::function<std::string()>& check) {
    const std::filesystem::path folder = database.parent_path();
    // Nothing of this process may stay open on the file across fork().
    RegistryCloseConnection();
    const bool fileReadOnly = part != ReadOnlyPart::Folder;
    const bool folderReadOnly = part != ReadOnlyPart::File;
    ::chmod(database.c_str(), fileReadOnly ? 0444 : 0666);
    ::chmod(folder.c_str(), folderReadOnly ? 0555 : 0777);

    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string report;
        constexpr gid_t nobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
            report = "cannot become the user nobody";
        } else {
            try {
                report = check();
            } catch (const std::exception& error) {
                report = std::string("unexpected exception: ") + error.what();
            }
        }
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        report += " (the child process did not end normally)";
    ::chmod(folder.c_str(), 0700);
    ::chmod(database.c_str(), 0644);
    return report;
}

/// Collects the failed expectations of a check that runs in a child process.
class ChildReport {
public:
    void Expect(bool condition, const std::string& what) {
        if (!condition)
            m_text += what + "\n";
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
