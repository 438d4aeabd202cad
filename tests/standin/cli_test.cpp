#include <gtest/gtest.h>

#include <sstream>

#include "standin/cli/zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome runZrhost(const std::vector<std::string> &arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = zrhost::run(arguments, {out, err});
    return {status, out.str(), err.str()};
}

TEST(Cli, BadArgumentsExitWithTwo) {
    TempFolder folder;
    const auto scene = folder.write("scenes/a.zrs", "NullObject Pivot\n");
    const auto badModule = std::string(STANDIN_TEST_MODULES) + "/bad_magic.p";
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        const char *message;
    };
    const Case cases[] = {
        {"no command", {}, "usage: zrhost"},
        {"unknown command", {"import"}, "unknown command import"},
        {"export without scene", {"export", "--to", "/tmp/x"}, "exactly one SCENE"},
        {"export with two scenes", {"export", scene, scene, "--to", "/tmp/x"}, "exactly one SCENE"},
        {"export without --to", {"export", scene}, "--to DIR is required"},
        {"export option without value", {"export", scene, "--to"}, "--to needs a value"},
        {"export unknown option",
         {"export", scene, "--to", "/x", "--force"},
         "unknown option --force"},
        {"export option twice", {"export", scene, "--to", "/x", "--to", "/y"}, "--to given twice"},
        {"export --to too long for the requester",
         {"export", scene, "--to", "/" + std::string(600, 'd')},
         "--to is longer than"},
        {"export missing scene",
         {"export", folder.native("none.zrs"), "--to", "/x"},
         "cannot read the scene file"},
        {"verify without scene", {"verify"}, "exactly one SCENE"},
        {"verify missing scene",
         {"verify", folder.native("none.zrs")},
         "cannot read the scene file"},
        {"gallery rows 0", {"gallery", "--rows", "0"}, "--rows needs a whole number"},
        {"gallery tabs not a number", {"gallery", "--tabs", "3x"}, "--tabs needs a whole number"},
        {"gallery negative pick", {"gallery", "--pick", "-1"}, "--pick needs a whole number"},
        {"gallery pick beyond the samples",
         {"gallery", "--rows", "1", "--columns", "2", "--pick", "2"},
         "--pick must be below 2"},
        {"gallery stray argument", {"gallery", "now"}, "unexpected argument now"},
        {"modules unknown option", {"modules", "--all"}, "unknown option --all"},
        {"modules refused module", {"modules", badModule}, "bad_magic.p: syncMagic"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runZrhost(c.arguments);
        EXPECT_EQ(outcome.status, zrhost::EXIT_USAGE);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST(Cli, ModulesListsDescriptorAndServers) {
    const auto probe = std::string(STANDIN_TEST_MODULES) + "/probe.p";
    const Outcome outcome = runZrhost({"modules", probe});
    EXPECT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED);
    EXPECT_EQ(outcome.out, "probe.p (" + probe +
                               ")\n"
                               "  syncMagic 0x04121994, moduleVersion 2, platformCode 0x00000300, "
                               "startup 4\n"
                               "  server \"ScenistGeneric\" \"ZR_Probe\"\n"
                               "  server \"Global\" \"ZRProbeService\"\n");
}

// The exit status follows the run's end: "Processing Complete", an error notice, a cancel.
TEST(Cli, ExportExitStatusFollowsHowTheRunEnded) {
    struct Case {
        const char *label;
        const char *sceneText;
        bool cancel;
        int status;
        const char *lastLine;
    };
    const Case cases[] = {
        {"complete", "FrameRange 1 1\nNullObject Pivot\nBGImage images/sky.tga\n", false,
         zrhost::EXIT_SUCCEEDED, "Exported to "},
        {"a missing image", "BGImage images/lost.tga\n", false, zrhost::EXIT_FAILED,
         "Error: An error (or errors) occurred during execution / Please check err_info.log "
         "for additional information"},
        {"cancelled", "NullObject Pivot\n", true, zrhost::EXIT_CANCELLED, "Cancelled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.write("content/images/sky.tga", "sky");
        const auto scene = folder.write("content/scenes/shot.zrs", c.sceneText);
        std::vector<std::string> arguments = {"export",    scene,
                                              "--to",      folder.native("out"),
                                              "--project", "Shot 1",
                                              "--install", folder.native("install"),
                                              "--temp",    folder.native().string()};
        if (c.cancel) {
            arguments.push_back("--cancel");
        }
        std::filesystem::create_directories(folder.native("install"));
        const Outcome outcome = runZrhost(arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.lastLine), std::string::npos) << outcome.out;
        EXPECT_EQ(std::filesystem::exists(folder.native("out/scenes/Shot_1/shot.zrs")),
                  c.status != zrhost::EXIT_CANCELLED);
    }
}

} // namespace

namespace {

TEST(Cli, GalleryPrintsThePickAndWritesTheSnapshot) {
    TempFolder folder;
    const std::string png = folder.native("gallery.png");
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        int status;
        const char *printed;
        bool snapshot;
    };
    const Case cases[] = {
        {"sample 20 on the third page",
         {"gallery", "--tabs", "3", "--rows", "2", "--columns", "4", "--pick", "20", "--snapshot",
          png},
         zrhost::EXIT_SUCCEEDED,
         "Picked 20: ",
         true},
        {"a sample on the first page",
         {"gallery", "--pick", "1"},
         zrhost::EXIT_SUCCEEDED,
         "Picked 1: ",
         false},
        {"cancelled",
         {"gallery", "--pick", "3", "--cancel"},
         zrhost::EXIT_CANCELLED,
         "Picked nothing (-1)\n",
         false},
        {"more samples than memory holds",
         {"gallery", "--rows", "65536", "--columns", "65536", "--pick", "1"},
         zrhost::EXIT_FAILED,
         "Error: Unable to allocate samples! /      please add RAM\nPicked nothing (0)\n",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runZrhost(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out.rfind(c.printed, 0), 0u) << outcome.out;
        if (c.status == zrhost::EXIT_SUCCEEDED) {
            EXPECT_GT(outcome.out.size(), std::string(c.printed).size() + 1) << "a caption";
        }
        EXPECT_EQ(std::filesystem::remove(png), c.snapshot);
    }
}

} // namespace
