// GoogleTest glue for the site simulator: one shared simulator per test binary and a fixture that resets it.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/sitesimulator.h"

namespace testsupport {

/// The test binary's one simulator with the default scenario: started on first use, stopped at exit.
SiteSimulator& SharedSiteSimulator();

/// Starts the shared simulator before the first test, so that a failure to start shows once, up front.
/// Optional: register it with ::testing::AddGlobalTestEnvironment in a test's main().
class SiteSimulatorEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

/// Fixture base: every test starts from the default scenario, an empty request log and no run-time faults.
class SiteSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override;
    static SiteSimulator& Simulator() { return SharedSiteSimulator(); }
    /// The request log; only the requests of that kind when one is given.
    static std::vector<SimulatorRequest> Requests(const std::string& kind = {});
};

} // namespace testsupport
