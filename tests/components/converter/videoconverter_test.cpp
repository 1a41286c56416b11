// The converter component through COM: registration, the front end's call sequence
// through TVideoConverter, Close, refusals, late binding and unloading.
#include <gtest/gtest.h>

#include <vector>

#include "packages/wrappers/converterclient.h"
#include "platform/com/runtime.h"
#include "tests/components/converter/conversionpoll.h"
#include "tests/support/componentregistration.h"
#include "tests/support/testmedia.h"

namespace {

// The converter library's path comes from a build definition; registration, the InprocServer32
// check and the unload checks all use this one path.
const std::string kLibrary = VARNELO_KALVEX_LIBRARY;

/// The program's poll: until the truncated value is -1, returning what it saw before.
std::vector<double> Poll(TVideoConverter& converter) {
    return PollConversion([&] {
        // EXPECT_EQ inside the lambda records a failed query without ending the poll.
        double t = 0.0;
        EXPECT_EQ(converter.GetTimeProcessed(&t), S_OK);
        return t;
    });
}

class VideoConverterTest : public ::testing::Test {
protected:
    // COM is initialised before the library's registration entry is called and before the
    // converter object is created. A failed ASSERT here skips the test body.
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_EQ(CallRegistrationEntry(kLibrary, true), S_OK);
        ASSERT_EQ(m_converter.Create(), S_OK);
    }
    void TearDown() override { CoUninitialize(); }

    // Copies the fixture into the test's folder and hands its path to the converter as UTF-16.
    std::u16string Media(TestMedia media) const { return Utf8ToWide(CopyMedia(media, m_out)); }

    // Members are built in this order and destroyed in reverse, so the registry and the folder
    // outlive the converter object.
    TemporaryRegistry m_registry;
    TestFolder m_out;
    TVideoConverter m_converter;
};

TEST_F(VideoConverterTest, RegistrationWritesClassProgIdsAndTypeLibraryAndUnregistrationRemovesThem) {
    const std::u16string clsid = GuidToWideString(CLSID_CVideoConverter);
    // The in-process server entry must name exactly the library that was registered.
    EXPECT_EQ(ClassesRootDefault(u"CLSID\\" + clsid + u"\\InprocServer32"), kLibrary);
    EXPECT_EQ(ClassesRootDefault(u"CLSID\\" + clsid + u"\\ProgID"), "Kalvex.VideoConverter.1");
    EXPECT_EQ(ClassesRootDefault(u"Kalvex.VideoConverter\\CurVer"), "Kalvex.VideoConverter.1");
    EXPECT_EQ(ClassesRootDefault(u"CLSID\\" + clsid + u"\\TypeLib"), GuidToString(LIBID_Kalvex));
    CLSID byProgId{};
    ASSERT_EQ(CLSIDFromProgID(u"Kalvex.VideoConverter", &byProgId), S_OK);
    EXPECT_EQ(byProgId, CLSID_CVideoConverter);

    ASSERT_EQ(CallRegistrationEntry(kLibrary, false), S_OK);
    // After unregistration the class key and the versioned ProgID are both gone.
    EXPECT_EQ(ClassesRootDefault(u"CLSID\\" + clsid), "<missing>");
    EXPECT_EQ(ClassesRootDefault(u"Kalvex.VideoConverter.1"), "<missing>");
    EXPECT_NE(ClassesRootDefault(u"CLSID"), "<missing>"); // the shared key stays
    TVideoConverter unregistered;
    // A fresh wrapper shows that creation now fails with REGDB_E_CLASSNOTREG.
    EXPECT_EQ(unregistered.Create(), REGDB_E_CLASSNOTREG);
}

TEST_F(VideoConverterTest, TheProgramsCallSequenceConvertsOneVideoAfterAnother) {
    // One converter object handles both sources in turn, the way the program reuses it for
    // consecutive downloads.
    for (TestMedia media : {TestMedia::Mp4Aac, TestMedia::FlvMp3}) {
        const std::u16string source = Media(media);
        SCOPED_TRACE(WideToUtf8(source));
        ASSERT_EQ(m_converter.Open(source), S_OK);
        double duration = 0.0;
        ASSERT_EQ(m_converter.get_Duration(&duration), S_OK);
        // The fixtures are made about 6 seconds long.
        EXPECT_NEAR(duration, 6.0, 0.1);
        EXPECT_EQ(m_converter.SetOutputVideoFormat(-1, 0, 0, 0.0, 0), S_OK);
        // MP3 at 192000 bit/s, 48 kHz, stereo; the bit rate is checked against ffprobe below.
        EXPECT_EQ(m_converter.SetOutputAudioFormat(KVX_FORMAT_MP3, 192000, 48000, 2), S_OK);
        const std::string output = WideToUtf8(source) + ".mp3";
        ASSERT_EQ(m_converter.Save(Utf8ToWide(output)), S_OK);
        for (double t : Poll(m_converter))
            EXPECT_TRUE(t >= 0.0 && t <= duration + 0.1) << t;
        const ProbedAudio written = ProbeAudio(output);
        EXPECT_EQ(written.codec, "mp3");
        EXPECT_EQ(written.bitRate, 192000);
        EXPECT_NEAR(written.duration, duration, 0.1);
    }
}

TEST_F(VideoConverterTest, LoudnessIsMeasuredOnlyWhenAskedAndOnlyForACompletedConversion) {
    // Both outputs start at 1.0 so the check below shows that the refused call sets them to 0.
    double lufs = 1.0;
    double peak = 1.0;
    EXPECT_EQ(m_converter.GetLoudness(&lufs, &peak), KVX_E_NOLOUDNESS); // nothing converted yet
    EXPECT_EQ(lufs, 0.0);
    EXPECT_EQ(peak, 0.0);
    double measured[2] = {};
    // The first pass converts without measuring and expects a refusal; only the second pass stores
    // values into measured.
    for (const bool measure : {false, true}) {
        ASSERT_EQ(m_converter.put_MeasureLoudness(measure), S_OK);
        LONG setting = -1;
        // The setting is read through the raw interface and comes back as a LONG of 1 or 0.
        ASSERT_EQ(m_converter.Get()->get_MeasureLoudness(&setting), S_OK);
        EXPECT_EQ(setting, measure ? 1 : 0);
        for (TestMedia media : {TestMedia::Mp4Aac, TestMedia::Mp4AacQuiet}) {
            const std::u16string source = Media(media);
            ASSERT_EQ(m_converter.Open(source), S_OK);
            ASSERT_EQ(m_converter.Save(source + u".mp3"), S_OK);
            Poll(m_converter);
            const HRESULT hr = m_converter.GetLoudness(&lufs, &peak);
            if (!measure) {
                EXPECT_EQ(hr, KVX_E_NOLOUDNESS);
                continue;
            }
            ASSERT_EQ(hr, S_OK);
            EXPECT_GT(peak, 0.0);
            measured[media == TestMedia::Mp4Aac ? 0 : 1] = lufs;
        }
    }
    // The normal fixture must measure 12 LU louder than the quiet one, within 0.5.
    EXPECT_NEAR(measured[0] - measured[1], 12.0, 0.5);
}

TEST_F(VideoConverterTest, CloseStopsARunningConversionAndOtherwiseChangesNothing) {
    // With nothing open and nothing running, Close still succeeds.
    EXPECT_EQ(m_converter.Close(), S_OK); // nothing open, nothing running
    ASSERT_EQ(m_converter.Open(Media(TestMedia::LongMp4Aac)), S_OK);
    EXPECT_EQ(m_converter.Close(), S_OK); // opened only: it stays opened
    double duration = 0.0;
    // Close after Open alone leaves the source open, so its 300-second duration can still be read.
    m_converter.get_Duration(&duration);
    EXPECT_NEAR(duration, 300.0, 0.1);
    m_converter.SetOutputAudioFormat(KVX_FORMAT_WAV, 0, 44100, 2);
    ASSERT_EQ(m_converter.Save(Utf8ToWide(m_out.File("stopped.wav"))), S_OK);
    // This Close stops a 300-second WAV conversion right after Save; afterwards GetTimeProcessed
    // reports -1, and the file written must be shorter than 299 seconds.
    EXPECT_EQ(m_converter.Close(), S_OK);
    double t = 0.0;
    EXPECT_EQ(m_converter.GetTimeProcessed(&t), S_OK);
    EXPECT_EQ(t, -1.0);
    EXPECT_LT(ProbeAudio(m_out.File("stopped.wav")).duration, 299.0);

    // The same object takes the next video.
    ASSERT_EQ(m_converter.Open(Media(TestMedia::Mp4Aac)), S_OK);
    ASSERT_EQ(m_converter.Save(Utf8ToWide(m_out.File("next.wav"))), S_OK);
    Poll(m_converter);
    EXPECT_NEAR(ProbeAudio(m_out.File("next.wav")).duration, 6.0, 0.1);
}

TEST_F(VideoConverterTest, RefusalsComeBackAsResultCodes) {
    // Save before any Open is refused.
    EXPECT_EQ(m_converter.Save(Utf8ToWide(m_out.File("nothing.mp3"))), KVX_E_NOTOPENED);
    EXPECT_EQ(m_converter.Open(Utf8ToWide(m_out.File("missing.mp4"))), KVX_E_OPENFAILED);
    double duration = -5.0;
    // A failed Open still lets get_Duration succeed, reporting 0 instead of the -5 put in.
    EXPECT_EQ(m_converter.get_Duration(&duration), S_OK);
    EXPECT_EQ(duration, 0.0);
    EXPECT_EQ(m_converter.Open(u""), KVX_E_OPENFAILED);

    ASSERT_EQ(m_converter.Open(Media(TestMedia::Mp4Aac)), S_OK);
    // Format code 5 is refused with E_INVALIDARG, and the Save that follows is refused as a bad
    // format.
    EXPECT_EQ(m_converter.SetOutputAudioFormat(5, 128000, 44100, 2), E_INVALIDARG);
    EXPECT_EQ(m_converter.Save(Utf8ToWide(m_out.File("x.mp3"))), KVX_E_BADFORMAT);
    EXPECT_EQ(m_converter.SetOutputAudioFormat(KVX_FORMAT_MP3, 64000, 22050, 1), S_OK);
    // A valid format with an output folder that does not exist is refused as an output failure.
    EXPECT_EQ(m_converter.Save(Utf8ToWide(m_out.File("no-folder/x.mp3"))), KVX_E_OUTPUTFAILED);
    // These two go straight through the raw interface, past the wrapper.
    EXPECT_EQ(m_converter.Get()->SetTimeInterval(0.0, 1.0), E_NOTIMPL);
    EXPECT_EQ(m_converter.Get()->GetTimeProcessed(nullptr), E_POINTER);
    // The mono 22050 Hz format set before the refused saves still applies, as ffprobe confirms
    // below.
    ASSERT_EQ(m_converter.Save(Utf8ToWide(m_out.File("mono.mp3"))), S_OK);
    Poll(m_converter);
    const ProbedAudio written = ProbeAudio(m_out.File("mono.mp3"));
    EXPECT_EQ(written.channels, 1);
    EXPECT_EQ(written.sampleRate, 22050);
}

TEST_F(VideoConverterTest, AFailedProgressQueryIsReportedWithTheNameOfTheCall) {
    // Without Create, each query fails with E_POINTER, zeroes its output and passes one message
    // naming the call and the result text to the handler.
    TVideoConverter absent; // never created: every query fails
    std::vector<std::string> shown;
    absent.SetDiagnosticHandler([&](const std::string& message) { shown.push_back(message); });
    double value = 7.0;
    EXPECT_EQ(absent.GetTimeProcessed(&value), E_POINTER);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(absent.get_Duration(&value), E_POINTER);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("GetTimeProcessed"), std::string::npos);
    EXPECT_NE(shown[0].find(HResultText(E_POINTER)), std::string::npos);
    EXPECT_NE(shown[1].find("get_Duration"), std::string::npos);

    // A working object reports nothing.
    m_converter.SetDiagnosticHandler([&](const std::string& message) { shown.push_back(message); });
    m_converter.GetTimeProcessed(&value);
    m_converter.get_Duration(&value);
    // Queries on the created object succeed, so the handler receives no new message and the count
    // stays at 2.
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(VideoConverterTest, LateBoundCallsReachTheSameMembers) {
    IDispatch* dispatch = m_converter.Get();
    const char16_t* names[] = {u"Open", u"Duration", u"GetTimeProcessed"};
    DISPID ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        // Names resolve to DISPIDs through the type information; Open must resolve to 2.
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &ids[i]), S_OK);
    }
    EXPECT_EQ(ids[0], 2);
    Variant path;
    path.vt = VT_BSTR;
    path.bstrVal = SysAllocString(Media(TestMedia::Mp4Aac));
    // DISPPARAMS holds the argument array, the named-argument ids, the argument count and the
    // named count.
    DISPPARAMS openArgs{&path, nullptr, 1, 0};
    Variant result;
    ASSERT_EQ(dispatch->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &openArgs, &result,
                               nullptr, nullptr),
              S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // The Duration property is read with DISPATCH_PROPERTYGET and comes back as a VT_R8 double.
    ASSERT_EQ(dispatch->Invoke(ids[1], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                               result.Put(), nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_R8);
    EXPECT_NEAR(result.dblVal, 6.0, 0.1);
    ASSERT_EQ(dispatch->Invoke(ids[2], IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result.Put(),
                               nullptr, nullptr),
              S_OK);
    // Right after Open, with nothing converting, GetTimeProcessed reports -1.
    EXPECT_EQ(result.dblVal, -1.0);

    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The type information behind IDispatch describes IVideoConverter2.
    EXPECT_EQ(attr->guid, IID_IVideoConverter2);
    info->ReleaseTypeAttr(attr);
}

TEST_F(VideoConverterTest, TheObjectAnswersItsInterfacesAndTheLibraryUnloadsOnlyWhenNoObjectLives) {
    ComPtr<IVideoConverter> first;
    ASSERT_EQ(m_converter.Get()->QueryInterface(IID_IVideoConverter, first.PutVoid()), S_OK);
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(m_converter.Get()->QueryInterface(IID_IUnknown, unknown.PutVoid()), S_OK);
    ComPtr<IUnknown> other;
    // An interface the object does not implement gives E_NOINTERFACE.
    EXPECT_EQ(m_converter.Get()->QueryInterface(IID_ITypeInfo, other.PutVoid()), E_NOINTERFACE);
    // The library reports S_FALSE while any object or interface reference lives. Only after the
    // two pointers and the wrapper's own reference are released may it unload.
    EXPECT_EQ(CallCanUnloadNow(kLibrary), S_FALSE);
    first.Reset();
    unknown.Reset();
    m_converter.Release();
    EXPECT_EQ(CallCanUnloadNow(kLibrary), S_OK);
}

} // namespace
