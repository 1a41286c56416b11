// GoogleTest glue for the site simulator: one shared simulator per test binary and a fixture that resets it.
#include "tests/support/sitesimulatortest.h"

#include <exception>

namespace testsupport {

SiteSimulator& SharedSiteSimulator() {
    static SiteSimulator simulator;
    return simulator;
}

void SiteSimulatorEnvironment::SetUp() {
    try {
        SharedSiteSimulator();
    } catch (const std::exception& error) {
        GTEST_FAIL() << error.what();
    }
}

void SiteSimulatorTest::SetUp() {
    try {
        SiteSimulator& simulator = SharedSiteSimulator();
        simulator.LoadScenario(SiteSimulator::DefaultScenarioPath());
        simulator.Reset();
    } catch (const std::exception& error) {
        GTEST_FAIL() << error.what();
    }
}

} // namespace testsupport
