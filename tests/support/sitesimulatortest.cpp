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

std::vector<SimulatorRequest> SiteSimulatorTest::Requests(const std::string& kind) {
    std::vector<SimulatorRequest> matching;
    for (const SimulatorRequest& request : Simulator().RequestLog())
        if (kind.empty() || request.kind == kind)
            matching.push_back(request);
    return matching;
}

} // namespace testsupport
