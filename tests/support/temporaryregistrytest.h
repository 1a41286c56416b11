// Test fixture: each test gets a registry database of its own.
#pragma once

#include <gtest/gtest.h>
#include <optional>

#include "platform/registry/registry.h"
#include "tests/support/temporaryregistry.h"

class TemporaryRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { m_registry.emplace(); }
    void TearDown() override {
        // The thread's connection still points at the old file.
        RegistryCloseConnection();
        m_registry.reset();
    }

    std::filesystem::path Folder() const { return m_registry->Folder(); }
    std::string DatabasePath() const { return m_registry->Database(); }

private:
    std::optional<TemporaryRegistry> m_registry;
};
