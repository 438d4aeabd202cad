/*
 * Runs zrhost's export, list and verify commands on a small scene built on disk and checks the
 * JSON they print with --json. JsonScene's constructor lays out the source files, its helpers
 * build the expected paths and the command line, and the tests parse what runZrhost captured from
 * stdout. Tests of a repeated export, or of verify with --original, first export into the same
 * folder, because the later run is judged by what the first one left there. Two files are missing
 * from the scene on purpose, so each exit status checked here is EXIT_FAILED, even where the
 * document is complete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "standin/cli/zrhost.h"
#include "tests/standin/object_bytes.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;
using namespace standin_test;

// A scene with each thing a document must tell apart: an object whose surfaces name an image
// and a sequence, a null object, two images of one name (a clash), a sequence with its second frame
// missing, and a missing image.
struct JsonScene {
    // Declared before scene because the constructor writes the files through it and then stores
    // the path of the scene file.
    TempFolder folder;
    std::string scene;

    JsonScene() {
        folder.write(
            "content/objects/box.zrob",
            objectFile(surface("Wood", imageSubChunk("TIMG", "images/b/wood.tga")) +
                       surface("Sky", imageSubChunk("TIMG", "images/sky.tga (sequence)"))));
        // The two wood files and the sky frame hold 6, 6 and 5 bytes. The size finding of the
        // verify test quotes the 6, so a change of this text must be carried over there.
        folder.write("content/images/a/wood.tga", "wood a");
        folder.write("content/images/b/wood.tga", "wood b");
        // FrameRange 1 2 asks for frames 1 and 2 of the sequence. Only sky001.tga is written,
        // which leaves sky002.tga as the missing frame.
        folder.write("content/images/sky001.tga", "sky 1");
        std::filesystem::create_directories(folder.native("install"));
        scene = folder.write("content/scenes/shot.zrs", "FrameRange 1 2\n"
                                                        "LoadObject objects/box.zrob\n"
                                                        "NullObject Pivot\n"
                                                        "BGImage images/a/wood.tga\n"
                                                        "TextureImage images/sky.tga (sequence)\n"
                                                        "BGImage images/lost.tga\n");
    }

    // Gives a source path in the form the documents use in their source fields, so it serves both
    // as a map key and as an expected value.
    std::string content(const char *relative) const {
        return folder.native(std::string("content/") + relative).string();
    }
    std::string out(const char *relative) const {
        return folder.native(std::string("out/") + relative).string();
    }
    // The command comes first and the scene second, with the options after them. The test of
    // several scenes relies on this when it inserts another scene at index 2.
    std::vector<std::string> arguments(const char *command) const {
        return {command,     scene,
                "--to",      folder.native("out").string(),
                "--install", folder.native("install").string(),
                "--temp",    folder.native().string(),
                "--json"};
    }
};

// Each file record by its source: kind, destination, status, rename reason and (where the
// document has one) the last field named.
std::map<std::string, std::vector<nlohmann::json>> recordsBySource(const nlohmann::json &files,
                                                                   const char *extra) {
    // The values sit at fixed places: 0 kind, 1 destination, 2 status, 3 rename reason, 4 the
    // extra field. Tests index into them by number, so a new field belongs at the end. A source
    // listed twice keeps its last record, which means the map's size counts distinct sources.
    std::map<std::string, std::vector<nlohmann::json>> records;
    for (const auto &file : files) {
        records[file["source"]] = {file["kind"], file["destination"], file["status"],
                                   file["renamed"], file.value(extra, nlohmann::json())};
    }
    return records;
}

// The bytes of the files under the folder, but the record of what the export wrote, which is
// none of the files the run tells of.
std::uint64_t bytesUnder(const std::filesystem::path &folder) {
    // Call it after the run: the directory iterator throws if the folder does not exist yet.
    std::uint64_t bytes = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        const bool record = entry.path().filename() == ".export-record";
        // The size is asked for only when the entry is a regular file other than the record, since
        // file_size is not meant for directories, which the recursive walk also visits.
        bytes += entry.is_regular_file() && !record ? entry.file_size() : 0;
    }
    return bytes;
}

// A first export into an empty destination, checked field by field. It fixes the whole shape of
// the document, while the later export tests look at just the parts that change.
TEST(JsonDocuments, ExportTellsEveryFileCountAndError) {
    const JsonScene fixture;
    const Outcome outcome = runZrhost(fixture.arguments("export"));
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED) << outcome.err;
    // stdout holds the document alone: no progress line, no summary text.
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(document["format"], 1);
    EXPECT_EQ(document["exportFolder"], fixture.folder.native("out").string());
    // The 4 written are the object and 3 images: both wood files and sky001.tga. The 2 missing are
    // sky002.tga and lost.tga, and each also counts as an error. The null object has its own count
    // and is not among the written. As nothing was in the destination before, bytesWritten must
    // equal all that bytesUnder finds there, scene and logs included.
    EXPECT_EQ(document["counts"],
              (nlohmann::json{{"objectsWritten", 1},
                              {"imagesAndFramesWritten", 3},
                              {"written", 4},
                              {"unchanged", 0},
                              {"nullObjects", 1},
                              {"missing", 2},
                              {"errors", 2},
                              {"bytesWritten", bytesUnder(fixture.folder.native("out"))}}))
        << document["counts"].dump(2);

    using Record = std::vector<nlohmann::json>;
    // Not const, because the loop below looks records up with operator[]. A source absent from the
    // document then yields an empty vector, which fails the comparison under its trace.
    auto records = recordsBySource(document["files"], "outcome");
    ASSERT_EQ(records.size(), 7u) << document["files"].dump(2);
    const std::map<std::string, Record> expected = {
        {fixture.content("objects/box.zrob"),
         {"object", fixture.out("objects/box.zrob"), "located", nullptr, "written"}},
        {"Pivot", {"null object", nullptr, "null object", nullptr, "null object"}},
        {fixture.content("images/a/wood.tga"),
         {"image", fixture.out("images/1_wood.tga"), "located", "name clash", "written"}},
        {fixture.content("images/b/wood.tga"),
         {"image", fixture.out("images/wood.tga"), "located", nullptr, "written"}},
        {fixture.content("images/sky001.tga"),
         {"sequence frame", fixture.out("images/sky001.tga"), "located", nullptr, "written"}},
        {fixture.content("images/sky002.tga"),
         {"sequence frame", fixture.out("images/sky002.tga"), "not found", nullptr, "not found"}},
        {fixture.content("images/lost.tga"),
         {"image", fixture.out("images/lost.tga"), "not found", nullptr, "not found"}},
    };
    for (const auto &[source, record] : expected) {
        SCOPED_TRACE(source);
        EXPECT_EQ(nlohmann::json(records[source]), nlohmann::json(record));
    }

    const nlohmann::json errors = {
        {{"heading", "file not found: "},
         {"detail", fixture.folder.host("content/images/sky002.tga")},
         {"advice", fixture.folder.host("out/images/sky002.tga")}},
        {{"heading", "file not found: "},
         {"detail", fixture.folder.host("content/images/lost.tga")},
         {"advice", fixture.folder.host("out/images/lost.tga")}},
    };
    EXPECT_EQ(document["errors"], errors) << document["errors"].dump(2);
    EXPECT_EQ(document["exportedScene"], fixture.out("scenes/shot.zrs"));
    EXPECT_EQ(document["errInfoLog"], fixture.out("logs/err_info.log"));
    // The duration differs from run to run, so the test pins down its type and lower bound and no
    // exact value.
    EXPECT_TRUE(document["seconds"].is_number());
    EXPECT_GE(document["seconds"].get<double>(), 0.0);
}

// A second run over the first writes nothing new: each file is unchanged, nothing is counted
// as written, and no bytes are added.
TEST(JsonDocuments, ExportAgainCountsUnchangedFiles) {
    const JsonScene fixture;
    // An ASSERT, since the counts of the second run mean nothing unless the first one ran to its
    // expected end.
    ASSERT_EQ(runZrhost(fixture.arguments("export")).status, zrhost::EXIT_FAILED);
    const Outcome again = runZrhost(fixture.arguments("export"));
    const nlohmann::json document = nlohmann::json::parse(again.out);
    EXPECT_EQ(document["counts"]["written"], 0) << document["counts"].dump(2);
    // The same four files that the first export counts as written: the object, the two wood images
    // and sky001.tga.
    EXPECT_EQ(document["counts"]["unchanged"], 4);
    for (const auto &file : document["files"]) {
        SCOPED_TRACE(file.dump());
        // Null objects and missing files are passed over, as their outcomes are "null object" and
        // "not found" on every run.
        if (file["status"] == "located") {
            EXPECT_EQ(file["outcome"], "unchanged");
        }
    }
}

// Each file's outcome is its own, wherever it stands among null objects and missing files.
TEST(JsonDocuments, ExportAgainTellsTheOneFileItRewrote) {
    // The three files stand at different places in the scene, so an outcome attached to the wrong
    // record shows up in at least one turn of the loop.
    for (const char *changed : {"images/a/wood.tga", "images/b/wood.tga", "images/sky001.tga"}) {
        SCOPED_TRACE(changed);
        // A fresh folder for each turn. With a shared one, the change made in an earlier turn
        // would blur which file the second export had to rewrite.
        const JsonScene fixture;
        ASSERT_EQ(runZrhost(fixture.arguments("export")).status, zrhost::EXIT_FAILED);
        // The new text has 11 bytes, against 6 or 5 before, so both size and content differ from
        // the exported copy.
        fixture.folder.write(std::string("content/") + changed, "other bytes");
        const Outcome again = runZrhost(fixture.arguments("export"));
        const nlohmann::json document = nlohmann::json::parse(again.out);
        EXPECT_EQ(document["counts"]["written"], 1) << document["counts"].dump(2);
        for (const auto &file : document["files"]) {
            SCOPED_TRACE(file.dump());
            if (file["status"] == "located") {
                // The comparison is by source path, not by destination, because images/a/wood.tga
                // is exported under the name 1_wood.tga.
                EXPECT_EQ(file["outcome"],
                          file["source"] == fixture.content(changed) ? "written" : "unchanged");
            }
        }
    }
}

// bytesWritten is what this run wrote: after one changed source, that file's new size and the
// scene and the three logs, which every run writes again; nothing for the files left as they were.
TEST(JsonDocuments, BytesWrittenAreWhatThisRunWrote) {
    const JsonScene fixture;
    ASSERT_EQ(runZrhost(fixture.arguments("export")).status, zrhost::EXIT_FAILED);
    fixture.folder.write("content/images/a/wood.tga", "a longer wood");
    const Outcome again = runZrhost(fixture.arguments("export"));
    const nlohmann::json document = nlohmann::json::parse(again.out);
    // Starts from the exported copy of the changed source, which bears its clash name. "a longer
    // wood" has 13 bytes, and the check on the next line proves that the new content arrived
    // before its size is used in the sum.
    std::uintmax_t expected = std::filesystem::file_size(fixture.out("images/1_wood.tga"));
    EXPECT_EQ(expected, 13u);
    for (const char *own :
         {"scenes/shot.zrs", "logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}) {
        expected += std::filesystem::file_size(fixture.out(own));
    }
    // The scene and the logs add to bytesWritten but not to written, which stays at 1 for the one
    // changed image.
    EXPECT_EQ(document["counts"]["written"], 1) << document["counts"].dump(2);
    EXPECT_EQ(document["counts"]["bytesWritten"], expected) << document["counts"].dump(2);
}

// A file the run could not write says so, and why, in its record; the others have no reason.
TEST(JsonDocuments, ExportTellsWhyAFileWasNotWritten) {
    const JsonScene fixture;
    // A directory now occupies the path where images/b/wood.tga is to be exported, so writing that
    // file fails while its source is still found.
    std::filesystem::create_directories(fixture.out("images/wood.tga"));
    const Outcome outcome = runZrhost(fixture.arguments("export"));
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED);
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    // Maps each source to its outcome and reason. A file that was written and one that was not
    // found both have a null reason, so the outcome is needed to tell them apart.
    std::map<std::string, std::pair<nlohmann::json, nlohmann::json>> fates;
    for (const auto &file : document["files"]) {
        fates[file["source"]] = {file["outcome"], file["reason"]};
    }
    const std::pair<nlohmann::json, nlohmann::json> written{"written", nullptr};
    // The reason is the POSIX system's message for opening a directory as a file, so the expected
    // text depends on the platform.
    EXPECT_EQ(fates[fixture.content("images/b/wood.tga")],
              (std::pair<nlohmann::json, nlohmann::json>{"not written", "Is a directory"}));
    // The other wood.tga is still written: one failed file does not stop the export of the rest.
    EXPECT_EQ(fates[fixture.content("images/a/wood.tga")], written);
    EXPECT_EQ(fates[fixture.content("images/lost.tga")],
              (std::pair<nlohmann::json, nlohmann::json>{"not found", nullptr}));
    // The two missing files and the one that could not be written.
    EXPECT_EQ(document["counts"]["errors"], 3) << document["errors"].dump(2);
}

// Several scenes with --json: stdout holds one array of their documents, each scene's own.
TEST(JsonDocuments, ExportOfSeveralScenesIsOneArray) {
    const JsonScene fixture;
    const std::string second =
        fixture.folder.write("content/scenes/other.zrs", "BGImage images/a/wood.tga\n");
    std::vector<std::string> arguments = fixture.arguments("export");
    // Puts the second scene right after the first, ahead of the options. The array is then
    // expected in this same order.
    arguments.insert(arguments.begin() + 2, second);
    const Outcome outcome = runZrhost(arguments);
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED) << outcome.err;
    const nlohmann::json documents = nlohmann::json::parse(outcome.out);
    ASSERT_TRUE(documents.is_array()) << outcome.out;
    std::vector<std::string> scenes;
    std::vector<int> written;
    for (const auto &document : documents) {
        scenes.push_back(document["exportedScene"]);
        written.push_back(document["counts"]["written"]);
    }
    // With several scenes each one gets a folder of its own name, scenes/shot/shot.zrs, where a
    // single scene goes to scenes/shot.zrs.
    EXPECT_EQ(scenes, (std::vector<std::string>{fixture.out("scenes/shot/shot.zrs"),
                                                fixture.out("scenes/other/other.zrs")}));
    // The second scene counts its image as written although the first scene exported the same
    // source, so the counts are not shared between documents.
    EXPECT_EQ(written, (std::vector<int>{4, 1}));
}

// Runs list with no export before it, so the clash and the missing files must be found from the
// sources alone.
TEST(JsonDocuments, ListCountsFilesAndNamesTheObjectsOfASurfaceImage) {
    const JsonScene fixture;
    const Outcome outcome = runZrhost(fixture.arguments("list"));
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED) << outcome.err;
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(document["format"], 1);
    // Missing files are counted among the images: 5 is the two wood files, both frames of the
    // sequence and lost.tga, of which 2 are missing.
    EXPECT_EQ(document["counts"], (nlohmann::json{{"objects", 1},
                                                  {"nullObjects", 1},
                                                  {"imagesAndFrames", 5},
                                                  {"missing", 2},
                                                  {"plugins", 0}}))
        << document["counts"].dump(2);
    auto images = recordsBySource(document["images"], "surfaceOf");
    ASSERT_EQ(images.size(), 5u) << document["images"].dump(2);
    // An explicit empty array, because recordsBySource gives null when the field is absent. An
    // image on no surface must still carry the field, with nothing in it.
    const nlohmann::json none = nlohmann::json::array();
    // Both frames belong to the object because its surface names the whole sequence, and that
    // holds for the missing sky002.tga too. The scene lines that name an image directly add
    // nothing to the list.
    const std::map<std::string, nlohmann::json> surfaceOf = {
        {fixture.content("images/b/wood.tga"), {fixture.content("objects/box.zrob")}},
        {fixture.content("images/a/wood.tga"), none},
        {fixture.content("images/sky001.tga"), {fixture.content("objects/box.zrob")}},
        {fixture.content("images/sky002.tga"), {fixture.content("objects/box.zrob")}},
        {fixture.content("images/lost.tga"), none},
    };
    for (const auto &[source, objects] : surfaceOf) {
        SCOPED_TRACE(source);
        EXPECT_EQ(images[source][4], objects);
    }
    EXPECT_EQ(images[fixture.content("images/a/wood.tga")][3], "name clash");
    EXPECT_EQ(images[fixture.content("images/sky002.tga")][2], "not found");
}

// Checks the source scene itself against the content folder, with no export before it.
TEST(JsonDocuments, VerifyRecordsEachUnresolvedReferenceAtItsPlace) {
    const JsonScene fixture;
    const Outcome outcome = runZrhost({"verify", fixture.scene, "--content",
                                       fixture.folder.native("content").string(), "--json"});
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED) << outcome.err;
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(document["format"], 1);
    EXPECT_EQ(document["counts"], (nlohmann::json{{"unresolved", 2}}));
    const nlohmann::json expected = {
        {{"kind", "surface reference"},
         {"reference", "images/sky002.tga (sequence)"},
         {"object", "objects/box.zrob"},
         {"frame", 2},
         {"problem", "not found"}},
        {{"kind", "image"},
         {"reference", "images/lost.tga"},
         {"object", nullptr},
         {"frame", nullptr},
         {"problem", "not found"}},
    };
    EXPECT_EQ(document["unresolved"], expected) << document["unresolved"].dump(2);
}

// Against the original, each finding carries the exported scene's line it is about: the
// missing frame and image are missing in both, and an exported image changed after the run is
// a difference at its line.
TEST(JsonDocuments, VerifyOriginalRecordsEachFindingWithItsLine) {
    const JsonScene fixture;
    ASSERT_EQ(runZrhost(fixture.arguments("export")).status, zrhost::EXIT_FAILED);
    fixture.folder.write("out/images/1_wood.tga", "wood changed");
    const Outcome outcome = runZrhost(
        {"verify", fixture.out("scenes/shot.zrs"), "--original", fixture.scene, "--json"});
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED) << outcome.err;
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(document["format"], 1);
    const nlohmann::json &counts = document["counts"];
    EXPECT_EQ(counts["differences"], 1) << counts.dump(2);
    // Files missing on both sides have a count of their own and do not raise differences, which
    // holds just the changed image.
    EXPECT_EQ(counts["missingInBoth"], 2);
    EXPECT_EQ(counts["outside"], 0);
    EXPECT_EQ(counts["passed"], false);
    std::vector<std::pair<int, std::string>> findings;
    for (const auto &finding : document["findings"]) {
        EXPECT_EQ(finding["inOriginal"], false) << finding.dump();
        const std::string text = finding["text"];
        // Keeps what follows the last ": " of the text, so the expected values need not spell out
        // the paths before it.
        findings.emplace_back(finding["line"], text.substr(text.rfind(": ") + 2));
    }
    // The sequence's missing frame is met first through the object's surface, on line 2.
    EXPECT_EQ(findings,
              (std::vector<std::pair<int, std::string>>{
                  {2, "missing in both"}, {4, "12 bytes, the original 6"}, {6, "missing in both"}}))
        << document["findings"].dump(2);
}

} // namespace
