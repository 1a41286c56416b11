// Power-off requests to logind; a replaced sender sees them, nothing is ever switched off.
#include "frontend/shell/shutdown.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// method is the expected logind call; interactive is the single boolean argument expected in the
// message.
struct RequestCase {
    bool reboot;
    bool force;
    const char* method;
    bool interactive;
};

class ShutdownRequestTest : public testing::TestWithParam<RequestCase> {};

// Builds the message without sending it and checks that it targets the logind manager object on
// its well-known name.
TEST_P(ShutdownRequestTest, AsksLogindOnTheSystemBus) {
    const RequestCase& c = GetParam();
    const QDBusMessage request = MakeShutdownRequest(c.reboot, c.force);
    EXPECT_EQ(request.type(), QDBusMessage::MethodCallMessage);
    EXPECT_EQ(request.service().toStdString(), "org.freedesktop.login1");
    EXPECT_EQ(request.path().toStdString(), "/org/freedesktop/login1");
    EXPECT_EQ(request.interface().toStdString(), "org.freedesktop.login1.Manager");
    EXPECT_EQ(request.member().toStdString(), c.method);
    ASSERT_EQ(request.arguments().size(), 1);
    EXPECT_EQ(request.arguments()[0].toBool(), c.interactive);
}

// reboot picks Reboot over PowerOff, and interactive is always the opposite of force.
INSTANTIATE_TEST_SUITE_P(Requests, ShutdownRequestTest,
                         testing::Values(RequestCase{false, true, "PowerOff", false},
                                         RequestCase{false, false, "PowerOff", true},
                                         RequestCase{true, true, "Reboot", false},
                                         RequestCase{true, false, "Reboot", true}));

// Reinstalls the default sender with an empty function after each test, so no fake sender is left
// behind for later tests.
class ShutDownComputerTest : public testing::Test {
protected:
    void TearDown() override { SetPowerRequestSender({}); }
};

// A fresh recording sender is installed on each pass. ShutDownComputer returns exactly what the
// sender answers and sends one PowerOff request per call.
TEST_F(ShutDownComputerTest, ReportsWhetherTheRequestWasAccepted) {
    for (const bool accepted : {true, false}) {
        std::vector<QString> sent;
        SetPowerRequestSender([&](const QDBusMessage& request) {
            sent.push_back(request.member());
            return accepted;
        });
        EXPECT_EQ(ShutDownComputer(false, true), accepted);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].toStdString(), "PowerOff");
    }
}

// The setter hands back the sender it replaces, still callable. From then on only the new sender
// is used, and its false becomes the result.
TEST_F(ShutDownComputerTest, SetterReturnsThePreviousSender) {
    SetPowerRequestSender([](const QDBusMessage&) { return true; });
    const TPowerRequestSender previous = SetPowerRequestSender([](const QDBusMessage&) { return false; });
    ASSERT_TRUE(previous);
    EXPECT_TRUE(previous(QDBusMessage()));
    EXPECT_FALSE(ShutDownComputer(true, false));
}

} // namespace
