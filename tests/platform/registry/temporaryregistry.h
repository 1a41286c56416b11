// Test fixture: a registry database of its own in a fresh temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/registry/registry.h"

class TemporaryRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the trailing XXXXXX in place, so pattern itself ends up naming the
        // folder it created.
        std::string pattern = (std::filesystem::temp_directory_path() / "varnelo-registry-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The value in force before the test is kept so TearDown can put it back rather than leave
        // this test's path behind.
        if (const char* previous = std::getenv("VARNELO_REGISTRY"))
            m_previous = previous;
        ::setenv("VARNELO_REGISTRY", DatabasePath().c_str(), 1);
    }

    void TearDown() override {
        // Called first; only then is the variable restored and the folder that holds the database
        // file deleted.
        RegistryCloseConnection();
        if (m_previous)
            ::setenv("VARNELO_REGISTRY", m_previous->c_str(), 1);
        else
            ::unsetenv("VARNELO_REGISTRY");
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::filesystem::path Folder() const { return m_folder; }
    std::string DatabasePath() const { return (m_folder / "registry.db").string(); }

private:
    std::filesystem::path m_folder;
    std::optional<std::string> m_previous;
};
