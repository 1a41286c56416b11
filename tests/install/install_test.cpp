// An installed copy: every file in its place, the components registered once in the machine
// hive, and every user creating them by class id with nothing in their own registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/i18n/commondata.h"
#include "interfaces/converterinterface.h"
#include "interfaces/siteengineinterface.h"
#include "interfaces/tageditorinterface.h"
#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/shellcommand.h"
#include "tests/support/testfiles.h"
#include "tests/support/testfolder.h"

namespace {

// One installation into a temporary prefix, shared by the tests: installing takes a while.
class InstalledCopy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TestFolder;
        s_prefix = s_folder->File("prefix");
        s_installed = RunCommand(ShellQuote(CMAKE_COMMAND) + " --install " + ShellQuote(BUILD_DIR) +
                                 " --prefix " + ShellQuote(s_prefix) + " >/dev/null");
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_installed) << "cmake --install failed"; }

    static std::string Lib(const std::string& name) { return s_prefix + "/lib/varnelo/" + name; }

    // Runs the installed registration tool with --machine and no hive named: the installed
    // copy's own hive is the one it must choose.
    static bool RegisterForEveryone(const std::string& component) {
        return RunCommand("env -u VARNELO_MACHINE_REGISTRY VARNELO_REGISTRY=/nonexistent/user.db " +
                          ShellQuote(Lib("regsvr")) + " --machine " + ShellQuote(Lib(component)) +
                          " >/dev/null");
    }

    static inline TestFolder* s_folder = nullptr;
    static inline std::string s_prefix;
    static inline bool s_installed = false;
};

TEST_F(InstalledCopy, EveryFileLandsInItsPlace) {
    for (const char* file :
         {"bin/Sonvale", "lib/varnelo/Vidrake.so", "lib/varnelo/VidrakeYtdlp.so", "lib/varnelo/Kalvex.so",
          "lib/varnelo/Tagrelle.so", "lib/varnelo/regsvr", "lib/varnelo/libvarnelo_com.so",
          "lib/varnelo/libvarnelo_registry.so", "lib/varnelo/libvarnelo_text.so",
          "lib/varnelo/libvarnelo_version.so", "share/varnelo/Translate.sib", "share/varnelo/chimes.wav",
          "share/varnelo/information.wav", "share/applications/sonvale.desktop",
          "share/icons/hicolor/scalable/apps/sonvale.svg"}) {
        EXPECT_TRUE(FileExists(s_prefix + "/" + file)) << file;
    }
}

TEST_F(InstalledCopy, ProgramFindsItsLibrariesAndTranslationFromItsOwnFolder) {
    // The dynamic linker resolves every library of the installed program inside the prefix.
    const auto libraries = CommandOutput("ldd " + ShellQuote(s_prefix + "/bin/Sonvale"));
    ASSERT_TRUE(libraries);
    EXPECT_EQ(libraries->find("not found"), std::string::npos) << *libraries;
    EXPECT_NE(libraries->find(s_prefix + "/bin/../lib/varnelo/libvarnelo_com.so"), std::string::npos)
        << *libraries;
    EXPECT_EQ(TranslationFileFor(QString::fromStdString(s_prefix + "/bin")),
              QString::fromStdString(s_prefix + "/share/varnelo/Translate.sib"));
}

TEST_F(InstalledCopy, ComponentsRegisteredForTheMachineAreCreatedByAUserWithAnEmptyRegistry) {
    for (const char* component : {"Vidrake.so", "VidrakeYtdlp.so", "Kalvex.so", "Tagrelle.so"})
        ASSERT_TRUE(RegisterForEveryone(component)) << component;
    const std::string hive = Lib("machine-registry.db");
    ASSERT_TRUE(FileExists(hive)) << "the installed copy's hive lies beside its libraries";

    TestFolder home;
    ScopedEnvironment user("VARNELO_REGISTRY", home.File("registry.db").c_str());
    ScopedEnvironment machine("VARNELO_MACHINE_REGISTRY", hive.c_str());
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    for (const CLSID& clsid : {CLSID_CHttpVideoDownload, CLSID_CYoutubePlayList, CLSID_CYtdlpVideoDownload,
                               CLSID_CYtdlpPlayList, CLSID_CVideoConverter, CLSID_ID3ComTag}) {
        ComPtr<IUnknown> object;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid()),
                  S_OK)
            << WideToUtf8(GuidToWideString(clsid));
        // The object's code comes from the installed library.
        const std::string module = ModulePathOf(*reinterpret_cast<void**>(object.Get()));
        EXPECT_TRUE(module.starts_with(std::filesystem::canonical(s_prefix).string() + "/lib/varnelo/"))
            << module;
    }
    CoUninitialize();
    RegistryCloseConnection();
}

} // namespace
