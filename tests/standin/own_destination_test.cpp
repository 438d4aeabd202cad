// Where the export would write a file onto the very file it reads (an export into the content
// folder, a destination hard-linked to its source) or through a folder that leads back into the
// user's files, what the user's scene loads afterwards must be what the export wrote, and the
// user's own files must stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "standin/cli/zrhost.h"
#include "tests/standin/object_bytes.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using standin_test::imageSubChunk;
using standin_test::objectFile;
using standin_test::surface;
using testsupport::Outcome;
using testsupport::runZrhost;
using testsupport::TempFolder;

namespace fs = std::filesystem;

// Every file and link under a folder, by its path relative to it: a file's bytes, a link's
// target.
std::map<std::string, std::string> snapshot(const fs::path &folder) {
    std::map<std::string, std::string> found;
    if (!fs::exists(fs::symlink_status(folder))) {
        return found;
    }
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        const std::string relative = it->path().lexically_relative(folder).string();
        if (it->is_symlink()) {
            found[relative] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            found[relative] = testsupport::readFile(it->path());
        }
    }
    return found;
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        found.push_back(line);
    }
    return found;
}

// Source to destination, native paths, from mod_hist.log.
std::map<std::string, std::string> relocations(const std::string &modHistLog) {
    std::map<std::string, std::string> moved;
    std::string source;
    for (const std::string &line : lines(modHistLog)) {
        if (line.starts_with("Original File: ")) {
            source = platform::toNativePath(line.substr(15));
        } else if (line.starts_with(" Relocated to: ")) {
            moved[source] = platform::toNativePath(line.substr(15));
        }
    }
    return moved;
}

class OwnDestinationTest : public ::testing::Test {
protected:
    OwnDestinationTest() {
        folder.write("content/images/wood.tga", "wood");
        folder.write("content/objects/box.zob",
                     objectFile(surface("Wood", imageSubChunk("TIMG", "images/wood.tga"))));
        // No surface: its rewrite is its very bytes.
        folder.write("content/objects/plain.zob",
                     objectFile(standin_test::chunk("PNTS", std::string(12, '\1'))));
        // Named like the other image: it goes to a numbered name beside it.
        folder.write("content/maps/wood.tga", "maps wood");
        scene = folder.write("content/scenes/shot.zrs", "LoadObject objects/box.zob\n"
                                                        "LoadObject objects/plain.zob\n"
                                                        "TextureImage images/wood.tga\n"
                                                        "BGImage maps/wood.tga\n");
        fs::create_directories(folder.native("install"));
        fs::create_directories(folder.native("tmp"));
    }

    std::vector<std::string> common(const fs::path &to, const std::string &project = {}) const {
        std::vector<std::string> arguments = {"--to",      to.string(),
                                              "--install", folder.native("install").string(),
                                              "--temp",    folder.native("tmp").string()};
        if (!project.empty()) {
            arguments.insert(arguments.end(), {"--project", project});
        }
        return arguments;
    }

    Outcome run(std::vector<std::string> arguments, const std::vector<std::string> &more) const {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runZrhost(arguments);
    }

    TempFolder folder;
    std::string scene;
};

// An object is left where it stands only when the export would write exactly its bytes there:
// the rewrite writes surface references with backslashes, so an object whose surfaces name
// images is written under the next free numbered name, as the scene beside itself is, and the
// scene, the logs and list all name that copy.
TEST_F(OwnDestinationTest, AnObjectIsItsOwnDestinationOnlyWhenItsRewriteKeepsItsBytes) {
    const fs::path content = folder.native("content");
    const fs::path out = folder.native("out");
    struct Case {
        const char *label;
        fs::path to;
        std::function<void()> arrange;
        std::string exportedScene; // relative to the export folder
        std::string box;           // the name box.zob is written under
    };
    const Case cases[] = {
        {"--to the content folder", content, [] {}, "scenes/1_shot.zrs", "1_box.zob"},
        {"each destination hard-linked to its source", out,
         [&] {
             for (const char *file : {"objects/box.zob", "objects/plain.zob", "images/wood.tga"}) {
                 fs::create_directories((out / file).parent_path());
                 fs::create_hard_link(content / file, out / file);
             }
         },
         "scenes/shot.zrs", "1_box.zob"},
        {"and the first numbered name hard-linked to it too", out,
         [&] {
             for (const char *file : {"objects/box.zob", "objects/plain.zob", "images/wood.tga"}) {
                 fs::create_directories((out / file).parent_path());
                 fs::create_hard_link(content / file, out / file);
             }
             fs::create_hard_link(content / "objects/box.zob", out / "objects/1_box.zob");
         },
         "scenes/shot.zrs", "2_box.zob"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        fs::remove_all(out);
        fs::remove_all(content / "objects" / "1_box.zob");
        fs::remove_all(content / "scenes" / "1_shot.zrs");
        fs::remove_all(content / "logs");
        row.arrange();
        const std::map<std::string, std::string> sources = snapshot(content / "objects");
        const std::string &box = row.box;

        const Outcome listed = run({"list", scene, "--json"}, common(row.to));
        const Outcome exported = run({"export", scene, "--quiet"}, common(row.to));

        ASSERT_EQ(exported.status, zrhost::EXIT_SUCCEEDED) << exported.err;
        const std::map<std::string, std::string> after = snapshot(content / "objects");
        for (const auto &[name, bytes] : sources) {
            EXPECT_EQ(after.at(name), bytes) << name;
        }
        EXPECT_EQ(lines(testsupport::readFile(row.to / row.exportedScene)),
                  (std::vector<std::string>{
                      "LoadObject objects\\" + box, "LoadObject objects\\plain.zob",
                      "TextureImage images\\wood.tga", "BGImage images\\1_wood.tga"}));
        EXPECT_EQ(testsupport::readFile(row.to / "objects" / box),
                  objectFile(surface("Wood", imageSubChunk("TIMG", "images\\wood.tga"))));
        const Outcome verified =
            runZrhost({"verify", (row.to / row.exportedScene).string(), "--original", scene});
        EXPECT_EQ(verified.status, zrhost::EXIT_SUCCEEDED) << verified.out << verified.err;

        ASSERT_EQ(listed.status, zrhost::EXIT_SUCCEEDED) << listed.err;
        const nlohmann::json plan = nlohmann::json::parse(listed.out);
        std::map<std::string, std::string> planned;
        std::map<std::string, std::string> renamed;
        for (const char *kind : {"objects", "images"}) {
            for (const auto &file : plan[kind]) {
                planned[file["source"]] = file["destination"];
                renamed[file["source"]] = file["renamed"].is_null() ? "" : file["renamed"];
            }
        }
        const std::string boxSource = (content / "objects" / "box.zob").string();
        EXPECT_EQ(planned[boxSource], (row.to / "objects" / box).string());
        EXPECT_EQ(renamed[boxSource], "destination plan");
        EXPECT_EQ(renamed[(content / "objects" / "plain.zob").string()], "");
        EXPECT_EQ(relocations(testsupport::readFile(row.to / "logs" / "mod_hist.log")), planned);
    }
}

// Exported beside itself, the scene is written as 1_shot.zrs: every log names that file as the
// scene it wrote, and the scene file as its source.
TEST_F(OwnDestinationTest, TheLogsNameTheSceneWrittenBesideItself) {
    const fs::path content = folder.native("content");
    const Outcome exported = run({"export", scene, "--quiet"}, common(content));
    ASSERT_EQ(exported.status, zrhost::EXIT_SUCCEEDED) << exported.err;
    ASSERT_TRUE(fs::exists(content / "scenes" / "1_shot.zrs"));
    for (const char *log : {"mod_hist.log", "plugins.log", "err_info.log"}) {
        SCOPED_TRACE(log);
        std::vector<std::string> named;
        for (const std::string &line : lines(testsupport::readFile(content / "logs" / log))) {
            if (line.find("Scene File: ") != std::string::npos) {
                named.push_back(line);
            }
        }
        EXPECT_EQ(named, (std::vector<std::string>{"Source Scene File: shot.zrs",
                                                   "Modified Scene File: 1_shot.zrs"}));
    }
}

// A folder the export writes into that leads out of the export folder (here back into the
// user's own files) ends the run before anything is written, and names the folder; the export
// folder's own path may pass through a link, as the user chose it.
TEST_F(OwnDestinationTest, AFolderThatLeadsOutOfTheExportFolderEndsTheRunBeforeAnyWrite) {
    const fs::path content = folder.native("content");
    const fs::path out = folder.native("out");
    fs::create_directories(folder.native("elsewhere"));
    struct Case {
        const char *label;
        std::string project;
        std::function<void()> arrange;
        fs::path leadingOut; // nothing for an export that goes ahead
    };
    const Case cases[] = {
        {"the images folder a link to the content's images", "",
         [&] {
             fs::create_directories(out);
             fs::create_directory_symlink(content / "images", out / "images");
         },
         out / "images"},
        {"the project's objects folder a link to the content's objects", "demo",
         [&] {
             fs::create_directories(out / "objects");
             fs::create_directory_symlink(content / "objects", out / "objects" / "demo");
         },
         out / "objects" / "demo"},
        {"the logs folder a link elsewhere", "",
         [&] {
             fs::create_directories(out);
             fs::create_directory_symlink(folder.native("elsewhere"), out / "logs");
         },
         out / "logs"},
        {"the scenes folder a link that reaches nothing", "",
         [&] {
             fs::create_directories(out);
             fs::create_directory_symlink(folder.native("nowhere"), out / "scenes");
         },
         out / "scenes"},
        {"the images folder a link to a folder inside the export",
         "",
         [&] {
             fs::create_directories(out / "pictures");
             fs::create_directory_symlink(out / "pictures", out / "images");
         },
         {}},
        {"the export folder itself a link to another folder",
         "",
         [&] {
             fs::create_directories(folder.native("real"));
             fs::create_directory_symlink(folder.native("real"), out);
         },
         {}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        fs::remove_all(out);
        fs::remove_all(folder.native("real"));
        row.arrange();
        std::map<std::string, std::map<std::string, std::string>> filesBefore;
        for (const char *name : {"content", "out", "elsewhere", "real"}) {
            filesBefore[name] = snapshot(folder.native(name));
        }

        const Outcome listed = run({"list", scene}, common(out, row.project));
        const Outcome exported = run({"export", scene, "--quiet"}, common(out, row.project));

        if (row.leadingOut.empty()) {
            EXPECT_EQ(exported.status, zrhost::EXIT_SUCCEEDED) << exported.err;
            EXPECT_EQ(listed.status, zrhost::EXIT_SUCCEEDED) << listed.err;
            EXPECT_EQ(testsupport::readFile(out / "images" / "wood.tga"), "wood");
            continue;
        }
        EXPECT_EQ(exported.status, zrhost::EXIT_FAILED);
        // That notice alone: the run points at no err_info.log, as it wrote none.
        const std::vector<std::string> errLines = lines(exported.err);
        EXPECT_EQ(std::count_if(
                      errLines.begin(), errLines.end(),
                      [](const std::string &line) { return line.starts_with("zrhost: error: "); }),
                  1)
            << exported.err;
        EXPECT_NE(exported.err.find("zrhost: error: Nothing exported: this folder leads out of "
                                    "the export folder / " +
                                    platform::toHostPath(row.leadingOut.string()) + "\n"),
                  std::string::npos)
            << exported.err;
        for (const auto &[name, files] : filesBefore) {
            EXPECT_EQ(snapshot(folder.native(name)), files) << name;
        }
        EXPECT_EQ(listed.status, zrhost::EXIT_FAILED);
        EXPECT_EQ(listed.err,
                  "zrhost list: " + row.leadingOut.string() + " leads out of the export folder\n");
    }
}

} // namespace
