// The registry entries of a creatable class: complete, kept up to a failure, and safe when two
// registrations of the same class run at once.
#include "platform/com/classregistration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/processrounds.h"
#include "tests/support/temporaryregistrytest.h"

namespace {

constexpr CLSID ClsidSample = MakeGuid("6A1F0C52-93B4-4E21-9D0B-2C7E5A11F001");
constexpr GUID LibidSample = MakeGuid("6A1F0C52-93B4-4E21-9D0B-2C7E5A11F002");
const ClassRegistration Sample{ClsidSample, u"Sample Object", u"Test.Sample.1", u"Test.Sample",
                               LibidSample, u"apartment",     &LibidSample};
const std::u16string ClassKey = u"CLSID\\" + GuidToWideString(ClsidSample);

/// The text of a REG_SZ value below HKEY_CLASSES_ROOT, or "(missing)".
std::u16string Text(const std::u16string& path, const char16_t* name = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return u"(missing)";
    char16_t text[512] = {};
    DWORD size = sizeof text - sizeof(char16_t);
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, text, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(text) : u"(missing)";
}

void ExpectCompleteEntries(const std::string& modulePath) {
    const std::u16string clsid = GuidToWideString(ClsidSample);
    EXPECT_EQ(Text(u"Test.Sample.1\\CLSID"), clsid);
    EXPECT_EQ(Text(u"Test.Sample\\CurVer"), u"Test.Sample.1");
    EXPECT_EQ(Text(ClassKey), u"Sample Object");
    EXPECT_EQ(Text(ClassKey, u"AppID"), GuidToWideString(LibidSample));
    EXPECT_EQ(Text(ClassKey + u"\\ProgID"), u"Test.Sample.1");
    EXPECT_EQ(Text(ClassKey + u"\\VersionIndependentProgID"), u"Test.Sample");
    EXPECT_EQ(Text(ClassKey + u"\\InprocServer32"), Utf8ToWide(modulePath));
    EXPECT_EQ(Text(ClassKey + u"\\InprocServer32", u"ThreadingModel"), u"apartment");
    EXPECT_EQ(Text(ClassKey + u"\\TypeLib"), GuidToWideString(LibidSample));
}

using ClassRegistrationTest = TemporaryRegistryTest;

TEST_F(ClassRegistrationTest, WritesEveryEntryAndReplacesWhatAnEarlierRegistrationLeft) {
    ASSERT_EQ(RegisterClassEntries(Sample, "/old/place/sample.so"), S_OK);
    HKEY stale = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, (ClassKey + u"\\Stale").c_str(), &stale), ERROR_SUCCESS);
    RegCloseKey(stale);
    ASSERT_EQ(RegisterClassEntries(Sample, "/lib/sample.so"), S_OK);
    ExpectCompleteEntries("/lib/sample.so");
    EXPECT_EQ(Text(ClassKey + u"\\Stale"), u"(missing)");
}

TEST_F(ClassRegistrationTest, AFailureIsReturnedAndWhatWasWrittenBeforeStays) {
    // A version-independent ProgID longer than a key name may be: the step after the ProgID
    // fails.
    const std::u16string tooLong(300, u'x');
    ClassRegistration broken = Sample;
    broken.versionIndependentProgId = tooLong.c_str();
    EXPECT_EQ(RegisterClassEntries(broken, "/lib/sample.so"), HResultFromWin32(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Text(u"Test.Sample.1\\CLSID"), GuidToWideString(ClsidSample));
    EXPECT_EQ(Text(ClassKey), u"(missing)");
}

// The program's update and the registration tool may register the same library at the same
// moment. One round rarely shows a fault, so two processes meet many times, released together
// by a barrier.
TEST_F(ClassRegistrationTest, TwoProcessesRegisteringAtOnceBothSucceedAndLeaveItComplete) {
    constexpr int Rounds = 40;
    constexpr int Processes = 2;
    // The file exists before the processes start, so only the registrations meet.
    ASSERT_EQ(RegisterClassEntries(Sample, "/lib/sample.so"), S_OK);
    RegistryCloseConnection();

    const ProcessRoundResults outcome = RunProcessesInRounds(Processes, Rounds, [](int, int) -> std::int64_t {
        return RegisterClassEntries(Sample, "/lib/sample.so");
    });
    ASSERT_TRUE(outcome.childrenEnded);
    for (int round = 0; round < Rounds; ++round) {
        for (int process = 0; process < Processes; ++process)
            ASSERT_EQ(HResultText(static_cast<HRESULT>(outcome.results[process][round])), HResultText(S_OK))
                << "process " << process << " in round " << round;
    }
    ExpectCompleteEntries("/lib/sample.so");
}

} // namespace
