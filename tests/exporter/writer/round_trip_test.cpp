// Exports scenes through the stand-in host and loads the exported scene back as the host
// would: everything it names must lie inside the export.
#include <algorithm>
#include <sstream>

#include "standin/cli/zrhost.h"
#include "tests/exporter/writer/writer_fixtures.h"

namespace writer_test {
namespace {

class RoundTripTest : public WriterTest {
protected:
    struct Result {
        int status = 0;
        std::string out;
    };

    Result zrhost(const std::vector<std::string> &arguments) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = zrhost::run(arguments, zrhost::Console{out, err});
        EXPECT_EQ(err.str(), "");
        return {status, out.str()};
    }

    Result exportAndVerify(const std::filesystem::path &scene) {
        std::filesystem::create_directories(root_ / "install");
        const std::string out = (root_ / "out").string();
        const Result exported =
            zrhost({"export", scene.string(), "--to", out, "--project", "demo", "--install",
                    (root_ / "install").string(), "--temp", root_.string()});
        exportStatus = exported.status;
        return zrhost(
            {"verify", out + "/scenes/demo/" + scene.filename().string(), "--content", out});
    }

    // The file an exported scene line names, as the host would load it from the export.
    std::filesystem::path exportedFileOf(std::string_view sceneLine) const {
        std::string relative(sceneLine.substr(sceneLine.find(' ') + 1));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return root_ / "out" / relative;
    }

    int exportStatus = -1;
};

TEST_F(RoundTripTest, SampleSceneResolvesInsideTheExportButForItsMissingImage) {
    const Result verified = exportAndVerify(ZR_SAMPLE_SCENE);
    EXPECT_EQ(exportStatus, 1) << "the sample's missing image ends the run with the error notice";
    EXPECT_EQ(verified.status, 1);
    const std::string out = (root_ / "out").string();
    EXPECT_EQ(verified.out, "image \"images\\demo\\missing.tga\": not found\n" + out +
                                "/scenes/demo/sample.zrs: 1 reference does not resolve inside " +
                                out + "\n");
}

TEST_F(RoundTripTest, SameNamedImagesFromTwoFoldersStayApart) {
    writeFile(content() / "A" / "wood.tga", "oak");
    writeFile(content() / "B" / "wood.tga", "pine");
    writeFile(content() / "scenes" / "woods.zrs",
              "BGImage A/wood.tga\r\nTextureImage B/wood.tga\r\n");

    const Result verified = exportAndVerify(content() / "scenes" / "woods.zrs");

    EXPECT_EQ(exportStatus, 0);
    EXPECT_EQ(verified.status, 0) << verified.out;
    std::istringstream exported(readFile(root_ / "out" / "scenes" / "demo" / "woods.zrs"));
    std::vector<std::string> contents;
    for (std::string line; std::getline(exported, line);) {
        line.erase(line.find_last_not_of('\r') + 1);
        contents.push_back(readFile(exportedFileOf(line)));
    }
    EXPECT_EQ(contents, (std::vector<std::string>{"oak", "pine"}));
}

} // namespace
} // namespace writer_test
