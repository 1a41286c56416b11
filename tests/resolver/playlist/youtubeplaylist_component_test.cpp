// The playlist object with the component library registered: the cover lookup creates its
// video object by class id, and the component class reads lists through the simulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/runtime.h"
#include "tests/resolver/playlist/testplaylist.h"
#include "tests/support/sitesimulatortest.h"
#include "tests/support/temporaryregistry.h"

namespace {

// Registers the component library once for the whole suite, inside a registry that lives only as
// long as the suite, and sets up the component runtime around each test.
class PlayListComponent : public testsupport::SiteSimulatorTest {
protected:
    static void SetUpTestSuite() {
        s_registry = std::make_unique<TemporaryRegistry>();
        // The registration tool gets the library's path, its output is discarded, and anything
        // other than exit code 0 fails the suite setup.
        ASSERT_EQ(std::system((std::string(REGSVR_PATH) + " " + VIDRAKE_PATH + " >/dev/null").c_str()), 0);
    }
    static void TearDownTestSuite() { s_registry.reset(); }
    void SetUp() override {
        SiteSimulatorTest::SetUp();
        // Each test gets its own CoInitialize, paired with the CoUninitialize in TearDown.
        CoInitialize(nullptr);
    }
    void TearDown() override {
        // Lets the runtime unload libraries that no longer have live objects before the runtime is
        // shut down for this test.
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
    static inline std::unique_ptr<TemporaryRegistry> s_registry;
};

TEST_F(PlayListComponent, TheCoverLookupResolvesEntriesWithTheRegisteredVideoClass) {
    TestPlayList list;
    // The video object then comes from the registered library and not from TestVideoObject, so its
    // counters say nothing here; the "info" request in the simulator log is what shows that a
    // video was resolved.
    list.createVideo = nullptr; // the class id, through the component runtime
    list.UseProxy(Simulator().ProxyAddress());
    ASSERT_EQ(list.Open("http://www.youtube.com/view_play_list?p=PLODDENTRY00"), S_OK);
    ASSERT_GT(list.Count(), 0);
    EXPECT_EQ(list.m_strCoverUrl.find(u"http://i.ytimg.com/vi/"), 0u) << WideToUtf8(list.m_strCoverUrl);
    bool resolved = false;
    for (const testsupport::SimulatorRequest& request : Simulator().RequestLog())
        resolved |= request.kind == "info";
    EXPECT_TRUE(resolved); // the video object asked the site through the list's proxy
}

TEST_F(PlayListComponent, TheComponentClassReadsAListAndItsCover) {
    IYoutubePlayList* raw = nullptr;
    // The object is made by its class id through the runtime, not constructed directly, so this
    // exercises the registered class and its interface.
    ASSERT_EQ(CoCreateInstance(CLSID_CYoutubePlayList, nullptr, CLSCTX_INPROC_SERVER, IYoutubePlayList::iid,
                               reinterpret_cast<void**>(&raw)),
              S_OK);
    ComPtr<IYoutubePlayList> list = ComPtr<IYoutubePlayList>::Attach(raw);
    Bstr proxy(NarrowToWide(Simulator().ProxyAddress()));
    ASSERT_EQ(list->SetProxy(proxy.Get()), S_OK);
    ASSERT_EQ(list->Open("http://www.youtube.com/user/MusikFreundin"), S_OK);
    LONG count = 0;
    ASSERT_EQ(list->GetLinksCount(&count), S_OK);
    EXPECT_EQ(count, 30);
    Bstr title;
    ASSERT_EQ(list->GetLinkTitle(0, title.Put()), S_OK);
    EXPECT_EQ(title.Str(), u"Plain Song");
    VARIANT cover;
    ASSERT_EQ(list->GetCover(&cover), S_OK);
    // The cover comes back as a one-dimensional byte array; VariantClear afterwards releases it.
    ASSERT_EQ(cover.vt, VT_ARRAY | VT_UI1);
    EXPECT_GT(cover.parray->rgsabound[0].cElements, 100u);
    VariantClear(&cover);
}

} // namespace
