// A registry database in a fresh temporary folder, for tests that register or store things.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class TemporaryRegistry {
public:
    /// Points VARNELO_REGISTRY at a new database; the process uses it from the first
    /// registry call on, so create this before anything touches the registry.
    TemporaryRegistry() {
        std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-registry-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        m_database = (m_folder / "registry.db").string();
        setenv("VARNELO_REGISTRY", m_database.c_str(), 1);
    }
    ~TemporaryRegistry() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    const std::string& Database() const { return m_database; }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::string m_database;
};
