// A scene may name one file by several texts, and several files by texts that differ in case
// only: each reference must load from the export what it loads in the original, every file the
// scene names is exported once, and a reference that loads nothing is reported missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "standin/cli/zrhost.h"
#include "tests/standin/object_bytes.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Outcome;
using testsupport::runZrhost;
using testsupport::TempFolder;

namespace fs = std::filesystem;

std::vector<std::string> linesStarting(const std::string &text, const std::string &start) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with(start)) {
            found.push_back(line.substr(0, line.find(" (looked for ")));
        }
    }
    return found;
}

// Every regular file under a folder, relative to it, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path &folder) {
    std::map<std::string, std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            found[entry.path().lexically_relative(folder).string()] =
                testsupport::readFile(entry.path());
        }
    }
    return found;
}

struct Case {
    const char *label;
    std::map<std::string, std::string> files; // in the content folder
    std::string scene;
    int status;
    std::vector<std::string> lines;             // the exported scene
    std::map<std::string, std::string> written; // in the export's objects and images folders
    std::vector<std::string> missing;           // as stderr names them
};

template <std::size_t N> void exportEach(const Case (&cases)[N]) {
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        TempFolder folder;
        for (const auto &[name, bytes] : row.files) {
            folder.write("content/" + name, bytes);
        }
        const std::string scene = folder.write("content/scenes/shot.zrs", row.scene);
        fs::create_directories(folder.native("install"));
        const fs::path out = folder.native("out");

        const Outcome exported = runZrhost({"export", scene, "--to", out.string(), "--install",
                                            folder.native("install").string(), "--temp",
                                            folder.native().string(), "--quiet"});

        EXPECT_EQ(exported.status, row.status) << exported.err;
        EXPECT_EQ(linesStarting(testsupport::readFile(out / "scenes" / "shot.zrs"), ""), row.lines);
        std::map<std::string, std::string> written = filesUnder(out / "images");
        for (const auto &[name, bytes] : filesUnder(out / "objects")) {
            written["objects/" + name] = bytes;
        }
        EXPECT_EQ(written, row.written);
        EXPECT_EQ(linesStarting(exported.err, "zrhost: missing "), row.missing);
        const Outcome verified =
            runZrhost({"verify", (out / "scenes" / "shot.zrs").string(), "--original", scene});
        EXPECT_NE(verified.out.find(": 0 differences, 0 files loaded from outside the export"),
                  std::string::npos)
            << verified.out;
    }
}

const std::string box = standin_test::objectFile(standin_test::chunk("PNTS", "box!"));

// A spelling that reaches no file is an entry of its own, reported missing, never the file
// another spelling in another case reaches.
TEST(Spellings, ASpellingThatReachesNothingIsNoOtherSpellingsFile) {
    const Case cases[] = {
        {"met before the file's own spelling",
         {{"images/Sky.tga", "sky"}, {"objects/box.zob", box}},
         "BGImage images/SKY.tga\nBGImage images/Sky.tga\n"
         "LoadObject objects/BOX.zob\nLoadObject objects/box.zob\n",
         zrhost::EXIT_FAILED,
         {"BGImage images\\SKY.tga", "BGImage images\\1_Sky.tga", "LoadObject objects\\BOX.zob",
          "LoadObject objects\\1_box.zob"},
         {{"1_Sky.tga", "sky"}, {"objects/1_box.zob", box}},
         {"zrhost: missing object: objects/BOX.zob", "zrhost: missing image: images/SKY.tga"}},
        {"met after it",
         {{"Images/wood.tga", "wood"}},
         "BGImage Images/wood.tga\nBGImage IMAGES/WOOD.TGA\n",
         zrhost::EXIT_FAILED,
         {"BGImage images\\wood.tga", "BGImage images\\1_WOOD.TGA"},
         {{"wood.tga", "wood"}},
         {"zrhost: missing image: IMAGES/WOOD.TGA"}},
    };
    exportEach(cases);
}

// Texts that name one path once read as the host reads them (a run of separators being one, a
// "." folder none) name one source: it is exported once, and every reference loads that copy.
TEST(Spellings, TextsThatNameOnePathAreOneSource) {
    using standin_test::imageSubChunk;
    using standin_test::objectFile;
    using standin_test::surface;
    const Case cases[] = {
        {"two scene lines",
         {{"Images/metal.tga", "metal"}},
         "BGImage Images//metal.tga\nTextureImage Images/metal.tga\nBGImage ./Images/./metal.tga\n",
         zrhost::EXIT_SUCCEEDED,
         {"BGImage images\\metal.tga", "TextureImage images\\metal.tga",
          "BGImage images\\metal.tga"},
         {{"metal.tga", "metal"}},
         {}},
        {"a scene line and a surface",
         {{"Images/metal.tga", "metal"},
          {"Objects/box.zob",
           objectFile(surface("Metal", imageSubChunk("TIMG", "Images//metal.tga")))}},
         "LoadObject Objects/box.zob\nBGImage Images/metal.tga\n",
         zrhost::EXIT_SUCCEEDED,
         {"LoadObject objects\\box.zob", "BGImage images\\metal.tga"},
         {{"metal.tga", "metal"},
          {"objects/box.zob",
           objectFile(surface("Metal", imageSubChunk("TIMG", "images\\metal.tga")))}},
         {}},
    };
    exportEach(cases);
}

} // namespace
