/*
 * Loads the test modules in the STANDIN_TEST_MODULES folder through a Host and checks what the
 * host reports: a refusal and its error text, the startup and activation results, the listed
 * servers, and the messages recorded along the way. Tests that load a module use a new Host, so no
 * module or message carries over. The last test instead changes the ZRHOST_MODULES environment
 * variable, which the whole process shares.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "standin/host/host.h"

namespace {

using standin::Host;
using standin::Message;

std::string testModule(const std::string &name) {
    return std::string(STANDIN_TEST_MODULES) + "/" + name;
}

TEST(Loader, RefusesAModuleWhoseHeaderDiffersNamingFileAndField) {
    struct Case {
        const char *file;
        const char *error;
    };
    const Case cases[] = {
        {"bad_magic.p", "bad_magic.p: syncMagic is 0x12345678, expected 0x04121994"},
        {"bad_version.p", "bad_version.p: moduleVersion is 0x00000003, expected 0x00000002"},
        {"bad_platform.p", "bad_platform.p: platformCode is 0x00000200, expected 0x00000300"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Host host;
        std::string error;
        EXPECT_EQ(host.loadModule(testModule(c.file), &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(host.modules().empty());
    }
}

TEST(Loader, RefusesAFileThatIsNoModule) {
    Host host;
    std::string error;
    EXPECT_EQ(host.loadModule(testModule("absent.p"), &error), nullptr);
    // Only the start of the text is compared, since rfind from position 0 can match nowhere else.
    EXPECT_EQ(error.rfind("absent.p: cannot be loaded", 0), 0u) << error;
}

TEST(Loader, StartsActivatesAndShutsDownInOrder) {
    Host host;
    const standin::LoadedModule *module = host.loadModule(testModule("probe.p"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->startupResult(), 4);
    EXPECT_EQ(module->fileName(), "probe.p");
    EXPECT_EQ(host.activate("ScenistGeneric", "ZR_Probe", nullptr), 7);
    // The shutdown message is expected after the activate one, so the unload has to come before
    // the messages are compared.
    host.unloadModules();
    EXPECT_EQ(host.messages(), (std::vector<Message>{
                                   Message::info("activate", "after one startup"),
                                   Message::info("shutdown", "with the startup result"),
                               }));
}

TEST(Loader, ListsServersAndActivatesOnlyAnExactClassAndName) {
    Host host;
    const standin::LoadedModule *module = host.loadModule(testModule("probe.p"));
    ASSERT_NE(module, nullptr);
    const auto servers = module->servers();
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].className, "ScenistGeneric");
    EXPECT_EQ(servers[0].serverName, "ZR_Probe");
    EXPECT_EQ(servers[1].className, "Global");
    EXPECT_EQ(servers[1].serverName, "ZRProbeService");
    EXPECT_EQ(host.activate("ScenistGeneric", "zr_probe", nullptr), std::nullopt);
    // Both words exist in the module but belong to different servers, so the pair has to match as
    // one.
    EXPECT_EQ(host.activate("Global", "ZR_Probe", nullptr), std::nullopt);
    EXPECT_TRUE(host.messages().empty());
}

} // namespace

namespace {

TEST(Loader, ModulesAreFoundBesideTheProgramUnlessZrhostModulesNamesAFolder) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe");
    // The variable may be set where the tests run, so it is cleared before the default is checked.
    ASSERT_EQ(unsetenv("ZRHOST_MODULES"), 0);
    EXPECT_EQ(standin::moduleFolder(), program.parent_path().string());
    ASSERT_EQ(setenv("ZRHOST_MODULES", STANDIN_TEST_MODULES, 1), 0);
    EXPECT_EQ(standin::modulePath("probe.p"), std::string(STANDIN_TEST_MODULES) + "/probe.p");
    // An empty value counts as unset, not as a folder with an empty name.
    ASSERT_EQ(setenv("ZRHOST_MODULES", "", 1), 0);
    EXPECT_EQ(standin::moduleFolder(), program.parent_path().string());
    unsetenv("ZRHOST_MODULES");
}

} // namespace
