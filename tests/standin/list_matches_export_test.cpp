// list shows what export does because both run the exporter's one plan: for a scene with name
// clashes, sequences and an export into its own content folder, every source goes where list
// said it would, as mod_hist.log records it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "standin/cli/zrhost.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Outcome;
using testsupport::runZrhost;
using testsupport::TempFolder;

// Source to destination, native paths, from mod_hist.log's "Original File:" and
// " Relocated to:" lines.
std::map<std::string, std::string> relocations(const std::string &modHistLog) {
    std::map<std::string, std::string> moved;
    std::istringstream lines(modHistLog);
    std::string source;
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of('\r') + 1);
        if (line.starts_with("Original File: ")) {
            source = platform::toNativePath(line.substr(15));
        } else if (line.starts_with(" Relocated to: ")) {
            moved[source] = platform::toNativePath(line.substr(15));
        }
    }
    return moved;
}

TEST(ListMatchesExport, EverySourceGoesWhereListSaid) {
    TempFolder folder;
    folder.write("content/A/wood.tga", "oak");
    folder.write("content/B/wood.tga", "pine");
    folder.write("content/images/sky.tga", "sky");
    folder.write("content/seq/clouds001.tga", "cloud 1");
    folder.write("content/seq/clouds002.tga", "cloud 2");
    folder.write("content/maps/clouds001.tga", "a still named like a frame");
    folder.write("content/objects/box.zob", std::string("FORM\0\0\0\x04ZROB", 12));
    const auto scene = folder.write("content/scenes/shot.zrs",
                                    "FrameRange 1 2\nBGImage A/wood.tga\nBGImage B/wood.tga\n"
                                    "BGImage images/sky.tga\nBGImage maps/clouds001.tga\n"
                                    "TextureImage seq/clouds.tga (sequence)\n"
                                    "LoadObject objects/box.zob\nBGImage images/lost.tga\n");
    std::filesystem::create_directories(folder.native("install"));
    const std::string content = folder.native("content").string();
    const std::vector<std::string> common = {"--to",      content,
                                             "--install", folder.native("install").string(),
                                             "--temp",    folder.native().string()};
    std::vector<std::string> list = {"list", scene, "--json"};
    list.insert(list.end(), common.begin(), common.end());
    std::vector<std::string> exportScene = {"export", scene, "--quiet"};
    exportScene.insert(exportScene.end(), common.begin(), common.end());

    const Outcome listed = runZrhost(list);
    ASSERT_EQ(listed.status, zrhost::EXIT_FAILED) << listed.err << "(images/lost.tga is missing)";
    const nlohmann::json plan = nlohmann::json::parse(listed.out);
    const Outcome exported = runZrhost(exportScene);
    ASSERT_EQ(exported.status, zrhost::EXIT_FAILED) << exported.err;

    std::map<std::string, std::string> planned;
    for (const char *kind : {"objects", "images"}) {
        for (const auto &file : plan[kind]) {
            if (!file["destination"].is_null()) {
                planned[file["source"]] = file["destination"];
            }
        }
    }
    EXPECT_EQ(relocations(folder.read("content/logs/mod_hist.log")), planned);
    // The cases the plan settles are all there: a clash, a sequence moved by a still, files
    // already where they go, and the scene written beside itself.
    EXPECT_EQ(planned.at(content + "/B/wood.tga"), content + "/images/1_wood.tga");
    EXPECT_EQ(planned.at(content + "/seq/clouds001.tga"), content + "/images/1_clouds001.tga");
    EXPECT_EQ(planned.at(content + "/images/sky.tga"), content + "/images/sky.tga");
    EXPECT_EQ(plan["exportedScene"], content + "/scenes/1_shot.zrs");
    EXPECT_TRUE(std::filesystem::exists(folder.native("content/scenes/1_shot.zrs")));
}

} // namespace
