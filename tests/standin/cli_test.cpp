/*
 * Drives the zrhost command through its argument list and compares the exit status, both output
 * streams and the files left on disk. A test writes scenes and images into a temporary folder,
 * runs the command with runZrhost and inspects the Outcome; the terminal bar test instead calls
 * zrhost::run with its own streams and width. Tables hold the command lines, and where their rows
 * share an export folder the order of rows, or the clearing between them, is part of the test.
 * Small helpers turn output and folders into values that can be compared whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "standin/cli/zrhost.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;

// Each row has to end with the usage status and a message that holds the given text. The rest of
// stderr is not compared here.
TEST(Cli, BadArgumentsExitWithTwo) {
    TempFolder folder;
    const auto scene = folder.write("scenes/a.zrs", "NullObject Pivot\n");
    // Same stem as the first scene in another folder, so both would need the project folder a. The
    // capital A.zrs differs from it only in case, which is refused separately because some file
    // systems would merge the two folders.
    const auto otherA = folder.write("other/a.zrs", "NullObject Pivot\n");
    const auto b = folder.write("scenes/b.zrs", "NullObject Pivot\n");
    const auto capitalA = folder.write("other/A.zrs", "NullObject Pivot\n");
    const auto badModule = std::string(STANDIN_TEST_MODULES) + "/bad_magic.p";
    // The mistake is on the second line, so the messages must carry the position as
    // "malformed.zrs:2:".
    const auto malformed =
        folder.write("scenes/malformed.zrs", "NullObject Pivot\nFrameRange 1 three\n");
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        std::string message;
    };
    // Never created, so that opening it gives the system's "No such file or directory". The folder
    // used as a scene gives "Is a directory" instead, and both reasons have to reach the user.
    const std::string none = folder.native("none.zrs").string();
    const std::string noScene =
        "cannot read the scene file " + none + ": No such file or directory";
    const std::string folderScene =
        "cannot read the scene file " + folder.native("scenes").string() + ": Is a directory";
    // Several rows name destinations such as /x that the test neither makes nor removes, since a
    // refused command line must not get as far as writing. The pick row shows the numbering: 1 row
    // of 2 columns gives samples 0 and 1, so a pick of 2 is already too high.
    const Case cases[] = {
        {"no command", {}, "usage: zrhost"},
        {"unknown command", {"import"}, "unknown command import"},
        {"export without scene", {"export", "--to", "/tmp/x"}, "expects a SCENE"},
        {"export two scenes of one stem",
         {"export", scene, otherA, "--to", "/tmp/x"},
         "would both go into project a"},
        {"export two scenes whose stems differ only in case",
         {"export", scene, capitalA, "--to", folder.native("out"), "--install", folder.native()},
         "scenes " + scene + " and " + capitalA +
             " would go into projects a and A, one folder where case is not told apart"},
        {"export several scenes with --project",
         {"export", scene, b, "--to", "/tmp/x", "--project", "P"},
         "--project takes one SCENE"},
        {"export several scenes with --snapshot",
         {"export", scene, b, "--to", "/tmp/x", "--snapshot", "/tmp/x.png"},
         "--snapshot takes one SCENE"},
        {"export without --to", {"export", scene}, "--to DIR is required"},
        {"export option without value", {"export", scene, "--to"}, "--to needs a value"},
        {"export unknown option",
         {"export", scene, "--to", "/x", "--force"},
         "unknown option --force"},
        {"export option twice", {"export", scene, "--to", "/x", "--to", "/y"}, "--to given twice"},
        {"export --to too long for the requester",
         {"export", scene, "--to", "/" + std::string(600, 'd')},
         "--to is longer than"},
        {"export missing scene", {"export", none, "--to", "/x"}, noScene},
        {"export a folder as the scene",
         {"export", folder.native("scenes"), "--to", "/x"},
         folderScene},
        {"list without scene", {"list", "--json"}, "expects a SCENE"},
        {"list several scenes with --project",
         {"list", scene, b, "--project", "P"},
         "--project takes one SCENE"},
        {"list two scenes of one stem", {"list", scene, otherA}, "would both go into project a"},
        {"list two scenes whose stems differ only in case",
         {"list", capitalA, scene},
         "scenes " + capitalA + " and " + scene +
             " would go into projects A and a, one folder where case is not told apart"},
        {"list missing scene", {"list", none}, noScene},
        {"list a folder as the scene", {"list", folder.native("scenes")}, folderScene},
        {"list unknown option", {"list", scene, "--yaml"}, "unknown option --yaml"},
        {"list empty --to", {"list", scene, "--to="}, "--to needs a folder"},
        {"verify without scene", {"verify"}, "exactly one SCENE"},
        {"verify missing scene", {"verify", none}, noScene},
        {"verify a folder as the scene", {"verify", folder.native("scenes")}, folderScene},
        {"export a malformed scene",
         {"export", malformed, "--to", "/x"},
         "malformed.zrs:2: FrameRange needs whole numbers"},
        {"verify a malformed scene", {"verify", malformed}, "malformed.zrs:2: FrameRange needs"},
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

// A content folder that is not there stops the command before any work, the same for every
// command and option that names one: nothing on stdout, no export folder, no profile.
TEST(Cli, AContentFolderThatIsNotThereStopsTheCommandBeforeAnyWork) {
    TempFolder folder;
    folder.write("content/images/sky.tga", "sky");
    const auto scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
    const auto other = folder.write("content/scenes/other.zrs", "BGImage images/sky.tga\n");
    const auto plain = folder.write("plain", "not a folder");
    const std::string none = folder.native("none").string();
    const std::string out = folder.native("out").string();
    const std::string install = folder.native("install").string();
    // The profile's folder has to exist, as the check below asks whether it is empty, and is_empty
    // throws for a path that is missing.
    std::filesystem::create_directories(install);
    const std::vector<std::string> exportFolders{"--to",  out,      "--install",
                                                 install, "--temp", folder.native().string()};
    struct Case {
        const char *label;
        std::vector<std::string> arguments; // export and list get exportFolders too
        std::string problem;                // after "zrhost COMMAND: "
    };
    const Case cases[] = {
        {"export, a --content that does not exist",
         {"export", scene, "--content", none},
         "--content " + none + ": No such file or directory"},
        {"export, a --content that is a file",
         {"export", scene, "--content", plain},
         "--content " + plain + ": Not a directory"},
        {"export of several scenes",
         {"export", scene, other, "--content", none},
         "--content " + none + ": No such file or directory"},
        {"list, a --content that does not exist",
         {"list", scene, "--content", none},
         "--content " + none + ": No such file or directory"},
        {"verify, a --content that does not exist",
         {"verify", scene, "--content", none},
         "--content " + none + ": No such file or directory"},
        {"verify, an --original-content that does not exist",
         {"verify", scene, "--original", scene, "--original-content", none},
         "--original-content " + none + ": No such file or directory"},
        {"verify, an --original-content that is a file",
         {"verify", scene, "--original", scene, "--original-content", plain},
         "--original-content " + plain + ": Not a directory"},
        {"export, an empty --content", {"export", scene, "--content="}, "--content needs a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = c.arguments;
        // The rows for verify go without the export folders; the other two commands get them at
        // the end, after the scene and the option under test.
        if (arguments.front() != "verify") {
            arguments.insert(arguments.end(), exportFolders.begin(), exportFolders.end());
        }
        const Outcome outcome = runZrhost(arguments);
        EXPECT_EQ(outcome.status, zrhost::EXIT_USAGE);
        // The whole of stderr is compared. For export with a plain file as content it reads
        // "zrhost export: --content PATH: Not a directory", then the line that points to "zrhost
        // export --help", and nothing more.
        EXPECT_EQ(outcome.err, "zrhost " + arguments.front() + ": " + c.problem +
                                   "\nRun \"zrhost " + arguments.front() +
                                   " --help\" for usage.\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_TRUE(std::filesystem::is_empty(install)) << "no profile written";
        // What a failed row wrote must not fail the rows after it.
        std::filesystem::remove_all(out);
        std::filesystem::remove_all(install);
        // Made anew after its removal, because the next row checks that it exists and is empty.
        std::filesystem::create_directories(install);
    }
}

// Every command line answers on the right stream with the right status; an expected text of
// "" means that stream stays empty.
TEST(Cli, CommandLinesAnswerOnTheRightStreamWithTheRightStatus) {
    TempFolder folder;
    const auto scene = folder.write("content/scenes/shot.zrs", "NullObject Pivot\n");
    // Well formed, but its image does not exist. The export therefore runs to its end and reports
    // the error in a notice, rather than refusing the command line.
    const auto lost = folder.write("content/scenes/lost.zrs", "BGImage images/lost.tga\n");
    const std::string to = folder.native("out").string();
    // Option and value in one string, so that these two can stand as single arguments in the rows,
    // whichever form the row itself tests for --to.
    const std::string install = "--install=" + folder.native("install").string();
    const std::string temp = "--temp=" + folder.native().string();
    std::filesystem::create_directories(folder.native("install"));
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    // The rows also settle which rule wins when two apply. Help is answered even beside an unknown
    // option, "--to=" with no value counts as not given, and after "--" a word that looks like an
    // option is a plain argument: a scene for export, an unexpected argument for gallery. The
    // successful exports go to the same folder one after another, so they must also succeed over
    // the result of an earlier one.
    const Case cases[] = {
        {"help", {"--help"}, zrhost::EXIT_SUCCEEDED, "usage: zrhost export SCENE", ""},
        {"short help", {"-h"}, zrhost::EXIT_SUCCEEDED, "zrhost COMMAND --help", ""},
        {"version", {"--version"}, zrhost::EXIT_SUCCEEDED, "zrhost " ZR_VERSION "\n", ""},
        {"export help", {"export", "--help"}, zrhost::EXIT_SUCCEEDED, "3 cancelled", ""},
        {"export help among other words",
         {"export", scene, "-h", "--bogus"},
         zrhost::EXIT_SUCCEEDED,
         "usage: zrhost export",
         ""},
        {"gallery help", {"gallery", "-h"}, zrhost::EXIT_SUCCEEDED, "usage: zrhost gallery", ""},
        {"verify help", {"verify", "--help"}, zrhost::EXIT_SUCCEEDED, "Exit status: 0", ""},
        {"modules help",
         {"modules", "--help"},
         zrhost::EXIT_SUCCEEDED,
         "usage: zrhost modules",
         ""},
        {"export, --opt value",
         {"export", scene, "--to", to, install, temp},
         zrhost::EXIT_SUCCEEDED,
         "Export to " + to,
         ""},
        {"export, --opt=value",
         {"export", scene, "--to=" + to, install, temp},
         zrhost::EXIT_SUCCEEDED,
         "Export to " + to,
         ""},
        {"export, an empty value",
         {"export", scene, "--to=", install, temp},
         zrhost::EXIT_USAGE,
         "",
         "zrhost export: --to DIR is required\n"},
        {"export, the scene after --",
         {"export", "--to", to, install, temp, "--", scene},
         zrhost::EXIT_SUCCEEDED,
         "Export to " + to,
         ""},
        {"an error notice goes to stderr",
         {"export", lost, "--to", to, install, temp},
         zrhost::EXIT_FAILED,
         "Scene File Export",
         "zrhost: error: An error (or errors) occurred"},
        {"options end at --",
         {"gallery", "--", "--pick"},
         zrhost::EXIT_USAGE,
         "",
         "zrhost gallery: unexpected argument --pick\n"},
        {"a flag given a value",
         {"export", scene, "--to", to, "--cancel=yes"},
         zrhost::EXIT_USAGE,
         "",
         "zrhost export: --cancel takes no value\nRun \"zrhost export --help\" for usage.\n"},
        {"an unknown --opt=value",
         {"verify", scene, "--bogus=1"},
         zrhost::EXIT_USAGE,
         "",
         "zrhost verify: unknown option --bogus\n"},
        {"an unknown short option",
         {"modules", "-x"},
         zrhost::EXIT_USAGE,
         "",
         "zrhost modules: unknown option -x\n"},
        {"no command", {}, zrhost::EXIT_USAGE, "", "usage: zrhost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runZrhost(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        // Pairs each stream with its expected text by pointer, so that one loop body checks stdout
        // and stderr without copying either.
        for (const auto &[stream, expected] :
             {std::pair{&outcome.out, &c.out}, std::pair{&outcome.err, &c.err}}) {
            // Needs its own branch: searching for an empty string succeeds at position 0 of any
            // text, so the search below would accept unwanted output on a stream that has to stay
            // silent.
            if (expected->empty()) {
                EXPECT_EQ(*stream, "");
            } else {
                EXPECT_NE(stream->find(*expected), std::string::npos) << *stream;
            }
        }
    }
}

TEST(Cli, ModulesListsDescriptorAndServers) {
    const auto probe = std::string(STANDIN_TEST_MODULES) + "/probe.p";
    const Outcome outcome = runZrhost({"modules", probe});
    EXPECT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED);
    // Compared whole, so the order of the servers, the indentation and the full path in brackets
    // after the short name are all fixed by this text. Changing the listing means changing it
    // here.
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
        // Looked for anywhere in stdout; its position among the lines is not checked.
        const char *lastLine;
    };
    const Case cases[] = {
        {"complete", "FrameRange 1 1\nNullObject Pivot\nBGImage images/sky.tga\n", false,
         zrhost::EXIT_SUCCEEDED, "Export to "},
        {"a missing image", "BGImage images/lost.tga\n", false, zrhost::EXIT_FAILED,
         "Scene File Export"},
        {"cancelled", "NullObject Pivot\n", true, zrhost::EXIT_CANCELLED, "Cancelled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each row, as the check on the exported scene would otherwise find the
        // file of an earlier row.
        TempFolder folder;
        folder.write("content/images/sky.tga", "sky");
        const auto scene = folder.write("content/scenes/shot.zrs", c.sceneText);
        // The project is called "Shot 1" and its folder Shot_1: the blank becomes an underscore in
        // the path that is checked below.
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
        // A missing image makes the status a failure but the scene is still written; of these rows
        // only the cancelled one leaves no exported scene.
        EXPECT_EQ(std::filesystem::exists(folder.native("out/scenes/Shot_1/shot.zrs")),
                  c.status != zrhost::EXIT_CANCELLED);
    }
}

// The text without the bytes a summary line tells after "written" (" (1.2 kB)"), which the JSON
// document gives exactly and the logs' sizes make vary with the folders' names.
std::string withoutBytesWritten(std::string text) {
    // The search goes on just past the last match, so all such sizes are taken out, one for each
    // summary line in the text. Nothing can match twice, since the bracket it looks for has been
    // erased.
    for (std::size_t at = text.find(" written ("); at != std::string::npos;
         at = text.find(" written (", at + 1)) {
        const std::size_t end = text.find(')', at);
        // An opening bracket that is never closed ends the loop and leaves the rest of the text
        // alone; the length computed below would be meaningless without an end.
        if (end == std::string::npos) {
            break;
        }
        // " written" is 8 characters, so at + 8 is the blank before the bracket. "2 images written
        // (1.2 kB), 0 unchanged" becomes "2 images written, 0 unchanged".
        text.erase(at + 8, end + 1 - (at + 8));
    }
    return text;
}

// Several scenes: each into the project of its stem, in turn, the status the worst of them;
// a malformed one stops the run before anything is exported, a cancel stops the rest.
TEST(Cli, ExportOfSeveralScenesEndsWithTheWorstStatus) {
    struct Case {
        const char *label;
        const char *secondScene;
        bool cancel;
        int status;
        // Whether each scene's exported file must exist, in the order the scenes are given.
        std::vector<bool> exported; // shot_a, shot_b
        // Whether the closing line over both scenes is due; a run that was refused or cancelled
        // prints none.
        bool total;
    };
    const Case cases[] = {
        {"all complete", "NullObject Pivot\n", false, zrhost::EXIT_SUCCEEDED, {true, true}, true},
        {"the first fails, the second still runs",
         "NullObject Pivot\n",
         false,
         zrhost::EXIT_FAILED,
         {true, true},
         true},
        {"a malformed scene exports nothing",
         "FrameRange 1 three\n",
         false,
         zrhost::EXIT_USAGE,
         {false, false},
         false},
        {"a cancel stops the rest",
         "NullObject Pivot\n",
         true,
         zrhost::EXIT_CANCELLED,
         {false, false},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.write("content/images/sky.tga", "sky");
        // The first scene's text is chosen from the expected status: only the failure row gets the
        // image that does not exist. The second scene is sound in that row, which shows that the
        // run goes on after a failure and still ends with the worse status.
        const bool firstFails = c.status == zrhost::EXIT_FAILED;
        const auto first = folder.write("content/scenes/shot_a.zrs",
                                        firstFails ? "BGImage images/lost.tga\n"
                                                   : "FrameRange 1 1\nBGImage images/sky.tga\n");
        const auto second = folder.write("content/scenes/shot_b.zrs", c.secondScene);
        std::filesystem::create_directories(folder.native("install"));
        std::vector<std::string> arguments = {"export",
                                              first,
                                              second,
                                              "--to",
                                              folder.native("out"),
                                              "--install",
                                              folder.native("install"),
                                              "--temp",
                                              folder.native().string()};
        if (c.cancel) {
            arguments.push_back("--cancel");
        }
        const Outcome outcome = runZrhost(arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
        // A scene with a missing image is exported all the same, so the failure row expects both
        // files. In the malformed row even the sound first scene must be absent, since all scenes
        // are read before the first is exported.
        EXPECT_EQ(folder.exists("out/scenes/shot_a/shot_a.zrs"), c.exported[0]) << outcome.out;
        EXPECT_EQ(folder.exists("out/scenes/shot_b/shot_b.zrs"), c.exported[1]) << outcome.out;
        // The heading is printed when the second scene's turn comes, so its absence shows that a
        // cancel or a malformed scene kept that turn from starting.
        EXPECT_EQ(outcome.out.find("Scene 2 of 2: " + second) != std::string::npos, c.exported[1])
            << outcome.out;
        // The sum over both scenes. The first brings one image, written or missing, and the second
        // one null object: "1 image or frame written, 1 null object, 0 missing, 0 errors", or in
        // the failure row "0 images and frames", "1 missing, 1 error". The singular and plural
        // forms are part of the text. The rows without a total build the same string and expect
        // not to find it.
        const std::string total = "Total of 2 scenes to " + folder.native("out").string() +
                                  ": 0 objects and " +
                                  (firstFails ? "0 images and frames" : "1 image or frame") +
                                  " written, 0 unchanged, 1 null object, " +
                                  (firstFails ? "1 missing, 1 error, " : "0 missing, 0 errors, ");
        EXPECT_EQ(withoutBytesWritten(outcome.out).find(total) != std::string::npos, c.total)
            << outcome.out;
    }
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line ends, and a newline at the very end of the text adds no empty line,
    // while blank lines in between are kept: "a\n\nb\n" gives three entries. The tests that count
    // lines or take the last three depend on this.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// list takes several scenes as export does: each in the project of its stem, the status the
// worst of theirs, several JSON listings one array.
TEST(Cli, ListOfSeveralScenesListsEachInItsProject) {
    TempFolder folder;
    folder.write("content/images/sky.tga", "sky");
    const auto found = folder.write("content/scenes/shot_a.zrs", "BGImage images/sky.tga\n");
    const auto lost = folder.write("content/scenes/shot_b.zrs", "BGImage images/lost.tga\n");
    std::filesystem::create_directories(folder.native("install"));
    // Given to each run alike, after the scenes. No project is named, as that option takes a
    // single scene.
    const std::vector<std::string> common = {"--to",      folder.native("out"),
                                             "--install", folder.native("install"),
                                             "--temp",    folder.native().string()};
    struct Case {
        const char *label;
        std::vector<std::string> scenes;
        int status;
    };
    // The same scene given twice has one stem, hence one project for two scenes, and is refused as
    // bad usage. The row with a missing image still lists both scenes and fails only in its
    // status.
    const Case cases[] = {
        {"the same scene twice", {found, found}, zrhost::EXIT_USAGE},
        {"one missing", {found, lost}, zrhost::EXIT_FAILED},
        {"every file found", {found}, zrhost::EXIT_SUCCEEDED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool json : {false, true}) {
            SCOPED_TRACE(json ? "json" : "text");
            std::vector<std::string> arguments = {"list"};
            arguments.insert(arguments.end(), c.scenes.begin(), c.scenes.end());
            arguments.insert(arguments.end(), common.begin(), common.end());
            if (json) {
                arguments.push_back("--json");
            }
            const Outcome outcome = runZrhost(arguments);
            EXPECT_EQ(outcome.status, c.status) << outcome.out << outcome.err;
            // A refused command line prints nothing on stdout, so there is no listing to take
            // apart and the JSON parser would throw on the empty text.
            if (c.status == zrhost::EXIT_USAGE) {
                EXPECT_EQ(outcome.out, "");
                continue;
            }
            std::vector<std::string> exported;
            // The shape depends on the number of scenes: two give an array with one document each,
            // while a single scene gives the bare document, handled in the next branch.
            if (json && c.scenes.size() > 1) {
                const auto documents = nlohmann::json::parse(outcome.out);
                ASSERT_TRUE(documents.is_array());
                for (const auto &document : documents) {
                    exported.push_back(document.at("exportedScene").get<std::string>());
                }
            } else if (json) {
                exported.push_back(
                    nlohmann::json::parse(outcome.out).at("exportedScene").get<std::string>());
            } else {
                for (const std::string &line : linesOf(outcome.out)) {
                    if (line.starts_with("Exported Scene File: ")) {
                        // The first ": " in the line ends the label, so a path that holds the same
                        // two characters further on is still taken whole.
                        exported.push_back(line.substr(line.find(": ") + 2));
                    }
                }
            }
            std::vector<std::string> expected;
            for (const std::string &scene : c.scenes) {
                const std::string stem = std::filesystem::path(scene).stem().string();
                // One scene without a project goes directly into the scenes folder, as
                // out/scenes/shot_a.zrs. With several, each gets a folder named after its stem, as
                // out/scenes/shot_a/shot_a.zrs.
                expected.push_back(
                    c.scenes.size() == 1
                        ? folder.native("out/scenes/" + stem + ".zrs").string()
                        : folder.native("out/scenes/" + stem + "/" + stem + ".zrs").string());
            }
            // Vectors are compared, so the scenes must also come in the order they were given, in
            // both formats.
            EXPECT_EQ(exported, expected) << outcome.out;
        }
    }
}

// Plain progress is one line per file, however many steps name it or the scene's lines; the
// summary counts what was written and says where the scene and the error log are; --quiet
// keeps only the summary and the errors.
TEST(Cli, ExportShowsALinePerFileAndASummary) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "plain");
        TempFolder folder;
        folder.write("content/images/sky.tga", "sky");
        folder.write("content/images/wood.tga", "wood");
        // One line of each sort that the summary counts: a null object, two images that exist
        // under different keywords, and one that does not exist. This gives 2 written, 1 null
        // object, 1 missing and 1 error.
        const auto scene = folder.write("content/scenes/shot.zrs",
                                        "NullObject Pivot\nBGImage images/sky.tga\n"
                                        "TextureImage images/wood.tga\nBGImage images/lost.tga\n");
        std::filesystem::create_directories(folder.native("install"));
        std::vector<std::string> arguments = {"export",
                                              scene,
                                              "--to=" + folder.native("out").string(),
                                              "--project=Shot 1",
                                              "--install=" + folder.native("install").string(),
                                              "--temp=" + folder.native().string()};
        if (quiet) {
            arguments.push_back("--quiet");
        }
        const Outcome outcome = runZrhost(arguments);
        EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED);
        const auto lines = linesOf(outcome.out);
        for (const std::string file : {"sky.tga", "wood.tga", "lost.tga (missing)", "Pivot"}) {
            const auto naming = std::count_if(lines.begin(), lines.end(), [&](const auto &line) {
                // Matching only the end of the line leaves the step number in front of the bracket
                // open. The missing file is sought with its mark, so a line that named it without
                // "(missing)" would not be counted.
                return line.ends_with("] " + file);
            });
            // Exactly one line for each file in the plain run, and none in the quiet one.
            EXPECT_EQ(naming, quiet ? 0 : 1) << file << " in\n" << outcome.out;
        }
        const std::vector<std::string> summary = {
            "Export to " + folder.native("out").string() +
                ": 0 objects and 2 images and frames written, 0 unchanged, 1 null object, 1 "
                "missing, "
                "1 error, ",
            "Exported scene: " + folder.native("out/scenes/Shot_1/shot.zrs").string(),
            "Errors listed in: " + folder.native("out/logs/Shot_1/err_info.log").string(),
        };
        // Asserted first, because going three back from the end of a shorter vector would be out
        // of bounds.
        ASSERT_GE(lines.size(), summary.size());
        const std::vector<std::string> tail(lines.end() - 3, lines.end());
        // rfind at position 0 is a test for the beginning: the text ends at "1 error, " and
        // whatever follows on that line is left open. The size is removed first, as it changes
        // with the folder names written to the logs.
        EXPECT_EQ(withoutBytesWritten(tail[0]).rfind(summary[0], 0), 0u) << tail[0];
        EXPECT_EQ(tail[1], summary[1]);
        EXPECT_EQ(tail[2], summary[2]);
        // Quiet must leave nothing but the three summary lines. The plain run has progress lines
        // before them, so there only the tail is compared.
        if (quiet) {
            EXPECT_EQ(lines.size(), summary.size()) << outcome.out;
        }
        // The same for both runs: quiet silences progress, not errors. The missing image is named
        // as the scene spells it and then with the full path where it was looked for.
        EXPECT_EQ(outcome.err,
                  "zrhost: error: An error (or errors) occurred during execution / Please check "
                  "err_info.log for additional information\nzrhost: missing image: "
                  "images/lost.tga (looked for " +
                      folder.native("content/images/lost.tga").string() + ")\n");
    }
}

// On a terminal each monitor is one bar, redrawn in place, its last draw left on its own line.
// The scan writes nothing: its bar shows no bytes or rate. A caption that does not fit whole is
// not left on the last line.
TEST(Cli, ATerminalBarShowsBytesOnlyWhereFilesAreWritten) {
    TempFolder folder;
    folder.write("content/images/sky.tga", "sky");
    const auto scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
    std::filesystem::create_directories(folder.native("install"));
    // Neither monitor's last caption fits whole beside its bar and figures at these widths.
    for (const int columns : {60, 80}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        // The second width would otherwise find the image already exported, and this test wants a
        // run in which the file is written.
        std::filesystem::remove_all(folder.native("out"));
        std::ostringstream out;
        std::ostringstream err;
        // Called directly because the test has to set the width itself. The output goes to string
        // streams, so the terminal is not detected but stated, by the true before the number of
        // columns.
        const int status =
            zrhost::run({"export", scene, "--to", folder.native("out").string(), "--install",
                         folder.native("install").string(), "--temp", folder.native().string()},
                        {out, err, true, columns});
        ASSERT_EQ(status, zrhost::EXIT_SUCCEEDED) << err.str();
        std::vector<std::string> draws;
        std::vector<std::string> lastLines;
        const std::string text = out.str();
        // Carriage return, then the terminal sequence that erases to the end of the line. As each
        // draw begins with it, it serves as the separator between draws.
        const std::string redraw = "\r\033[K";
        for (std::size_t at = text.find(redraw); at != std::string::npos;) {
            const std::size_t next = text.find(redraw, at + redraw.size());
            // For the last draw next is npos, which makes the length far too large; substr then
            // simply takes the rest of the text. Setting at to next below ends the loop.
            std::string draw = text.substr(at + redraw.size(), next - at - redraw.size());
            // Only the last draw of a monitor is followed by a newline. What stands before it is
            // kept as the line that stays on screen, and the draw is cut there so that the width
            // check does not count text that follows the bar.
            if (const std::size_t newline = draw.find('\n'); newline != std::string::npos) {
                lastLines.push_back(draw.substr(0, newline));
                draw.erase(newline);
            }
            draws.push_back(draw);
            at = next;
        }
        ASSERT_FALSE(draws.empty()) << text;
        for (const std::string &draw : draws) {
            SCOPED_TRACE(draw);
            // Strictly less than the width: a line that wrapped could not be redrawn in place,
            // since a carriage return goes back only to the start of the last screen row.
            EXPECT_LT(draw.size(), static_cast<std::size_t>(columns));
            if (draw.starts_with("Generating File List")) {
                EXPECT_EQ(draw.find("B/s"), std::string::npos) << "the scan writes nothing";
            } else {
                EXPECT_TRUE(draw.starts_with("Scene File Export ["));
                EXPECT_NE(draw.find(" B, "), std::string::npos);
            }
        }
        // One for the scan and one for the export, in that order; the indices below depend on
        // there being two.
        ASSERT_EQ(lastLines.size(), 2u) << text;
        // The finished bar stands without its caption, because at 60 and at 80 columns the caption
        // would not fit whole.
        EXPECT_EQ(lastLines[0], "Generating File List [##############################]");
        EXPECT_TRUE(lastLines[1].starts_with("Scene File Export [")) << lastLines[1];
        EXPECT_TRUE(lastLines[1].ends_with("B/s")) << lastLines[1];
    }
}

// In the plain progress stream, a file the plan found missing is marked so and one exported
// under another name shows it, each on its own step's line.
TEST(Cli, ExportProgressLinesTellMissingAndRenamedFiles) {
    TempFolder folder;
    // Both files are called wood.tga and have different bytes, yet they are bound for the same
    // folder, so one of them has to take another name.
    folder.write("content/images/wood.tga", "wood");
    folder.write("content/textures/wood.tga", "other wood");
    const auto scene = folder.write("content/scenes/shot.zrs",
                                    "BGImage images/wood.tga\nTextureImage textures/wood.tga\n"
                                    "BGImage images/lost.tga\nLoadObject objects/gone.zob\n");
    const Outcome outcome = runZrhost({"export", scene, "--to", folder.native("out").string(),
                                       "--install", folder.native().string()});
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED);
    std::vector<std::string> fileLines;
    for (const std::string &line : linesOf(outcome.out)) {
        const std::size_t step = line.find("] ");
        // Lines that contain " - " are progress of another form and are left out; the remaining
        // ones name one file each after the closing bracket.
        if (line.starts_with("Scene File Export [") && line.find(" - ") == std::string::npos) {
            // Skips the bracket and the blank, which leaves the file name with its mark, such as
            // "lost.tga (missing)".
            fileLines.push_back(line.substr(step + 2));
        }
    }
    // Each set in its order: the clash's second wood.tga is the one renamed.
    EXPECT_EQ(fileLines, (std::vector<std::string>{"wood.tga (as 1_wood.tga)", "lost.tga (missing)",
                                                   "wood.tga", "gone.zob (missing)"}))
        << outcome.out;
}

// A file the run could not write is marked on its own line with the system's reason, and named
// on stderr with it; the files around it are not.
TEST(Cli, AFileTheRunCouldNotWriteIsMarkedWithTheReason) {
    TempFolder folder;
    folder.write("content/images/metal.tga", "metal");
    folder.write("content/images/wood.tga", "wood");
    const auto scene = folder.write("content/scenes/shot.zrs",
                                    "BGImage images/metal.tga\nBGImage images/wood.tga\n");
    // A folder already stands where metal.tga should land, so writing that file fails with "Is a
    // directory". This works for root too, whom a permission bit would not stop.
    std::filesystem::create_directories(folder.native("out/images/metal.tga"));
    const Outcome outcome = runZrhost({"export", scene, "--to", folder.native("out").string(),
                                       "--install", folder.native().string()});
    EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED);
    std::vector<std::string> fileLines;
    for (const std::string &line : linesOf(outcome.out)) {
        if (line.starts_with("Scene File Export [") && line.find(" - ") == std::string::npos) {
            fileLines.push_back(line.substr(line.find("] ") + 2));
        }
    }
    // The second image still gets its plain line: one file that cannot be written does not end the
    // run, it only turns the status into a failure.
    EXPECT_EQ(fileLines,
              (std::vector<std::string>{"metal.tga (not written: Is a directory)", "wood.tga"}))
        << outcome.out;
    EXPECT_NE(
        outcome.err.find("zrhost: write failed: " + folder.native("out/images/metal.tga").string() +
                         ": Is a directory\n"),
        std::string::npos)
        << outcome.err;
}

// Every file below a folder with its bytes, to see that a run left the folder as it was.
std::map<std::string, std::string> contentsOf(const std::filesystem::path &root) {
    std::map<std::string, std::string> contents;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        // A folder is entered with "/" in place of bytes, so that one that was added or removed
        // shows up too, even when it is empty.
        contents[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path()) : "/";
    }
    return contents;
}

// list shows the export's own plan, in text and as JSON, and writes nothing: not in the
// export folder, the content folder, the profile's folder, nor (when done) the temp folder.
TEST(Cli, ListShowsThePlanAndWritesNothing) {
    TempFolder folder;
    folder.write("content/objects/box.zrob", "not an object file");
    folder.write("content/images/a/wood.tga", "wood a");
    folder.write("content/images/b/wood.tga", "wood b");
    // Frame 1 of the sequence exists and frame 2 does not. With the range 1 to 2, sky.tga
    // (sequence) stands for sky001.tga and sky002.tga, so a single scene line yields one located
    // and one missing entry.
    folder.write("content/images/sky001.tga", "sky 1");
    folder.write("content/clips/intro.avi", "clip");
    const auto scene =
        folder.write("content/scenes/shot.zrs", "FrameRange 1 2\n"
                                                "LoadObject objects/box.zrob\n"
                                                "NullObject Pivot\n"
                                                "BGImage images/a/wood.tga\n"
                                                "TextureImage images/b/wood.tga\n"
                                                "TextureImage images/sky.tga (sequence)\n"
                                                "TextureImage clips/intro.avi (clip)\n"
                                                "BGImage images/lost.tga\n"
                                                "Plugin ImageFilter 1 Blur\n");
    // An empty file, there so that the profile's folder has something a run could change; the
    // comparison at the end covers its name and its bytes.
    folder.write("install/exporter.cfg", "");
    std::filesystem::create_directories(folder.native("tmp"));
    // Taken after all the input is written and before the first run. Later additions to the
    // content folder belong above this line, or the comparison at the end fails.
    const auto contentBefore = contentsOf(folder.native("content"));
    const auto installBefore = contentsOf(folder.native("install"));
    const std::vector<std::string> arguments = {"list",      scene,
                                                "--to",      folder.native("out").string(),
                                                "--project", "Shot 1",
                                                "--install", folder.native("install").string(),
                                                "--temp",    folder.native("tmp").string()};

    std::vector<std::string> jsonArguments = arguments;
    jsonArguments.push_back("--json");
    const Outcome json = runZrhost(jsonArguments);
    // Failure because files are missing, yet stderr stays empty: in a listing the missing files
    // are part of the answer and are told by their status.
    EXPECT_EQ(json.status, zrhost::EXIT_FAILED) << json.err;
    EXPECT_EQ(json.err, "");
    const nlohmann::json document = nlohmann::json::parse(json.out);
    const std::string images = folder.native("out/images/Shot_1").string() + "/";
    EXPECT_EQ(document["exportedScene"], folder.native("out/scenes/Shot_1/shot.zrs").string());
    // An absent value is JSON null and not an empty string: the null object has no destination,
    // and neither entry was renamed. The order is that of the scene's lines.
    const nlohmann::json expectedObjects = {
        {{"kind", "object"},
         {"source", folder.native("content/objects/box.zrob").string()},
         {"destination", folder.native("out/objects/Shot_1/box.zrob").string()},
         {"status", "located"},
         {"renamed", nullptr}},
        {{"kind", "null object"},
         {"source", "Pivot"},
         {"destination", nullptr},
         {"status", "null object"},
         {"renamed", nullptr}},
    };
    EXPECT_EQ(document["objects"], expectedObjects) << document["objects"].dump(2);
    std::map<std::string, std::vector<std::string>> imagesBySource;
    for (const auto &image : document["images"]) {
        // Each entry becomes kind, destination, status and reason for renaming, with null turned
        // into "". Keying by source makes the checks below independent of the order of the images.
        imagesBySource[image["source"]] = {
            image["kind"], image["destination"].is_null() ? "" : image["destination"],
            image["status"], image["renamed"].is_null() ? "" : image["renamed"]};
    }
    const auto source = [&](const char *relative) {
        return folder.native(std::string("content/") + relative).string();
    };
    // The two wood.tga, the two frames, the clip and the lost image. Asserted before the lookups,
    // because operator[] on a source that is not there would add an empty vector, and the checks
    // index into these.
    ASSERT_EQ(imagesBySource.size(), 6u) << document["images"].dump(2);
    EXPECT_EQ(imagesBySource[source("images/a/wood.tga")],
              (std::vector<std::string>{"image", images + "wood.tga", "located", ""}));
    const auto &clash = imagesBySource[source("images/b/wood.tga")];
    ASSERT_EQ(clash.size(), 4u);
    // The new name itself is left open; it must only differ from the name the first wood.tga
    // received. The text listing below is then held to the same name, which shows that both
    // formats tell one plan.
    EXPECT_NE(clash[1], images + "wood.tga");
    EXPECT_EQ(clash[3], "name clash");
    // A missing image keeps the destination it would have had, so the listing shows where it was
    // expected to go.
    EXPECT_EQ(imagesBySource[source("images/lost.tga")],
              (std::vector<std::string>{"image", images + "lost.tga", "not found", ""}));
    EXPECT_EQ(imagesBySource[source("images/sky001.tga")][0], "sequence frame");
    EXPECT_EQ(imagesBySource[source("images/sky002.tga")][2], "not found");
    EXPECT_EQ(imagesBySource[source("clips/intro.avi")][0], "clip");
    EXPECT_EQ(document["plugins"],
              (nlohmann::json{{{"name", "Blur"}, {"description", "ImageFilter"}}}))
        << document["plugins"].dump(2);

    const Outcome text = runZrhost(arguments);
    EXPECT_EQ(text.status, zrhost::EXIT_FAILED) << text.err;
    // Pieces of the listing, each with its line ends, so the order of lines within an entry is
    // fixed while the order of entries is not. The last literal is wrapped in std::string because
    // the list in a range-for needs one element type.
    for (const std::string &expected :
         {"Object Files:\n\nOriginal File: " + source("objects/box.zrob") + "\n Relocated to: " +
              folder.native("out/objects/Shot_1/box.zrob").string() + "\n object, located\n",
          "Original File: " + source("images/lost.tga") + "\n Relocated to: " + images +
              "lost.tga\n image, not found\n",
          "Original File: " + source("images/b/wood.tga") + "\n Relocated to: " + clash[1] +
              "\n image, located, renamed (name clash)\n",
          std::string("Plug-ins:\n\nBlur: ImageFilter\n")}) {
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\nin\n" << text.out;
    }

    // Checked after both runs, so neither format may have written anything. The temp folder must
    // be empty again, not merely unused.
    EXPECT_FALSE(std::filesystem::exists(folder.native("out")));
    EXPECT_EQ(contentsOf(folder.native("content")), contentBefore);
    EXPECT_EQ(contentsOf(folder.native("install")), installBefore);
    EXPECT_TRUE(std::filesystem::is_empty(folder.native("tmp")));
}

// Exported into its own content folder, an image whose destination is a file the export reads
// (here an object's source) is moved by the destination plan, and list says so.
// However the content folder is spelt, the paths joined to it are clean: no "//", no "." part.
TEST(Cli, AContentFolderGivenWithATrailingPartJoinsCleanPaths) {
    TempFolder folder;
    folder.write("content/images/sky.tga", "sky");
    const auto scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
    const std::string content = folder.native("content").string();
    // Four spellings of one folder, the third going down into scenes and back up. Each must print
    // exactly the path that the plain spelling gives, as the search below includes the start and
    // the end of the line.
    for (const std::string &given :
         {content + "/.", content + "/", content + "/scenes/..", content + "//"}) {
        SCOPED_TRACE(given);
        const Outcome outcome =
            runZrhost({"list", scene, "--content", given, "--to", folder.native("out").string(),
                       "--install", folder.native().string()});
        EXPECT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED) << outcome.err;
        EXPECT_NE(outcome.out.find("Original File: " + content + "/images/sky.tga\n"),
                  std::string::npos)
            << outcome.out;
    }
}

TEST(Cli, ListShowsAnEntryTheDestinationPlanMoved) {
    TempFolder folder;
    // This file is the object's source and also the place where images/a/wood.tga would land,
    // because the export goes into the content folder itself. Writing the image there would
    // destroy a file the export still has to read, so the image gets 1_wood.tga instead.
    folder.write("content/images/wood.tga", "an object by another name");
    folder.write("content/images/a/wood.tga", "wood");
    const auto scene = folder.write("content/scenes/shot.zrs",
                                    "LoadObject images/wood.tga\nBGImage images/a/wood.tga\n");
    std::filesystem::create_directories(folder.native("install"));
    const Outcome outcome = runZrhost({"list", scene, "--to", folder.native("content").string(),
                                       "--install", folder.native("install").string(), "--temp",
                                       folder.native().string(), "--json"});
    EXPECT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED) << outcome.err;
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    const nlohmann::json expectedImages = {
        {{"kind", "image"},
         {"source", folder.native("content/images/a/wood.tga").string()},
         {"destination", folder.native("content/images/1_wood.tga").string()},
         {"status", "located"},
         {"renamed", "destination plan"},
         {"surfaceOf", nlohmann::json::array()}},
    };
    EXPECT_EQ(document["images"], expectedImages) << document["images"].dump(2);
    // Listing alone must leave the object's bytes as they were.
    EXPECT_EQ(readFile(folder.native("content/images/wood.tga")), "an object by another name");
}

// A name that is not UTF-8 is listed with each stray byte as U+F700 plus the byte, and a name
// holding such a character itself has its bytes written that way: decoded, both read back.
// A name may hold control characters; in the text listing each entry stays on its lines.
TEST(Cli, ListTextWritesControlCharactersEscaped) {
    TempFolder folder;
    // Three control characters: byte 1, a tab and a carriage return. The last stands inside the
    // name and not at the end of the scene line, so it belongs to the name.
    const std::string name = "images/a\x01\tb\rc.tga";
    folder.write("content/" + name, "odd");
    const auto scene = folder.write("content/scenes/shot.zrs", "BGImage " + name + "\n");
    std::filesystem::create_directories(folder.native("install"));
    const Outcome outcome =
        runZrhost({"list", scene, "--to", folder.native("out").string(), "--install",
                   folder.native("install").string(), "--temp", folder.native().string()});
    ASSERT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED) << outcome.err;
    // Each control character is written as a percent sign and two hexadecimal digits: byte 1 as
    // %01, the tab as %09 and the carriage return as %0D.
    EXPECT_NE(outcome.out.find("Original File: " + folder.native("content/images").string() +
                               "/a%01%09b%0Dc.tga\n"),
              std::string::npos)
        << outcome.out;
    // None of the three may come through raw anywhere in the output. The newline is not in the
    // set, since the listing uses it to end its own lines.
    EXPECT_EQ(outcome.out.find_first_of("\x01\t\r"), std::string::npos) << outcome.out;
}

TEST(Cli, ListJsonWritesNamesThatAreNotUtf8Reversibly) {
    TempFolder folder;
    // 0xFF never occurs in UTF-8, and 0xC3 would need a continuation byte where the dot stands, so
    // both bytes are stray.
    const std::string stray = "images/\xFF\xC3.tga";
    // Valid UTF-8 for U+F7FF, the very character that stands for a stray byte 0xFF. Left as it is,
    // it would read back as that one byte, which is why its three bytes have to be written
    // separately.
    const std::string literal = "images/\xEF\x9F\xBF.tga";
    folder.write("content/" + stray, "stray");
    folder.write("content/" + literal, "literal");
    const auto scene =
        folder.write("content/scenes/shot.zrs", "BGImage " + stray + "\nBGImage " + literal + "\n");
    std::filesystem::create_directories(folder.native("install"));
    const Outcome outcome = runZrhost({"list", scene, "--to", folder.native("out").string(),
                                       "--install", folder.native("install").string(), "--temp",
                                       folder.native().string(), "--json"});
    ASSERT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const nlohmann::json document = nlohmann::json::parse(outcome.out);
    // The rule: U+F780..U+F7FF (UTF-8 EF 9E 80 .. EF 9F BF) is the byte code point - 0xF700.
    const auto bytesOf = [](const std::string &text) {
        std::string bytes;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            // Two more bytes must follow for a three-byte character. Near the end of the text next
            // is 0, which matches neither value, and the byte is copied as it is.
            const auto next = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (byte == 0xEF && (next == 0x9E || next == 0x9F)) {
                const auto low = static_cast<unsigned char>(text[i + 2]) & 0x3F;
                // The second byte's lowest bit picks the half, 0x80 to 0xBF or 0xC0 to 0xFF, and
                // the third gives the low six bits. EF 9F BF makes 0x80 | 0x40 | 0x3F = 0xFF, and
                // EF 9F 83 makes 0xC3.
                bytes.push_back(static_cast<char>(0x80 | ((next & 1) << 6) | low));
                // Passes over two of the three bytes; the loop's own increment passes over the
                // third.
                i += 2;
            } else {
                bytes.push_back(static_cast<char>(byte));
            }
        }
        return bytes;
    };
    std::vector<std::string> sources;
    for (const auto &image : document["images"]) {
        sources.push_back(bytesOf(image["source"]));
        EXPECT_NE(image["source"], sources.back()) << "neither name is written as it stands";
    }
    // Sorted so that the listing order does not matter. std::string compares bytes as unsigned
    // values, so the name with 0xEF comes before the one with 0xFF, as in the expected list.
    std::sort(sources.begin(), sources.end());
    EXPECT_EQ(sources, (std::vector<std::string>{folder.native("content/" + literal).string(),
                                                 folder.native("content/" + stray).string()}))
        << outcome.out;
}

// A file zrhost could not read or write is named with the system's reason.
TEST(Cli, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason) {
    TempFolder folder;
    const auto scene = folder.write("content/scenes/shot.zrs", "NullObject Pivot\n");
    const auto file = folder.write("file", "in the way");
    const std::string none = folder.native("none").string();
    const std::string to = folder.native("out").string();
    const std::string install = folder.native().string();
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        std::string message;
    };
    // Even list needs the Temp folder, to save a copy of the scene and read the plug-ins from it.
    // A Temp folder that cannot be used is therefore an error of the run and not of the command
    // line, and the status is failed rather than usage.
    const std::string noCopy = "zrhost list: the scene's plug-ins cannot be listed: no copy of "
                               "the scene could be saved and read in ";
    const Case cases[] = {
        {"list, a Temp folder that does not exist",
         {"list", scene, "--to", to, "--install", install, "--temp", none},
         noCopy + none + ": No such file or directory\n"},
        {"list, a Temp folder that is a file",
         {"list", scene, "--to", to, "--install", install, "--temp", file},
         noCopy + file + ": Not a directory\n"},
        {"export, a snapshot into a missing folder",
         {"export", scene, "--to", to, "--install", install, "--snapshot", none + "/panel.png"},
         "zrhost export: no snapshot written to " + none +
             "/panel.png: No such file or directory\n"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const Outcome outcome = runZrhost(row.arguments);
        EXPECT_EQ(outcome.status, zrhost::EXIT_FAILED);
        // Equality and not a search: the one message must be all there is on stderr, with the path
        // and the system's reason in it.
        EXPECT_EQ(outcome.err, row.message);
    }
}

// A folder no file can be made in, even by root: a read-only file system where one can be
// mounted, else a folder without write permission.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path &at) : at_(at) {
        std::filesystem::create_directories(at);
        // Mounting needs privileges that an ordinary test run lacks; a failure is expected and
        // leads to the permission bits below. The mount covers the folder with an empty file
        // system that was read-only from the start.
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!mounted_) {
            // The folder can still be listed and entered, but no entry can be added to it.
            std::filesystem::permissions(at, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
        }
    }
    // A copy would undo the mount or the permissions a second time, and the first destructor to
    // run would take them from the other object.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    ~ReadOnlyFolder() {
        // The detaching form of unmount takes the folder out of the tree at once even if something
        // still has it open. In the other case the owner's permissions come back, so that the
        // folder can be cleaned up.
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        } else {
            std::filesystem::permissions(at_, std::filesystem::perms::owner_all);
        }
    }
    // Why writing there fails: root writes past permissions, never onto a read-only disk.
    std::string reason() const { return mounted_ ? "Read-only file system" : "Permission denied"; }
    // Whether the folder refuses this process a file.
    bool refuses() const { return mounted_ || ::geteuid() != 0; }

private:
    std::filesystem::path at_;
    // Says which of the two set-ups is in force: it decides what the destructor undoes, and which
    // reason a failed write has.
    bool mounted_ = false;
};

// list refuses what the export refuses, with the same exit status: a --to the file requester
// cannot take, a --to where no folder can be made (checked before any work), and a project
// name too long for a folder name, which the export cannot create.
TEST(Cli, ListFailsWhereTheExportFails) {
    // Linux file systems commonly allow 255 bytes for one name, so a folder of 300 characters
    // cannot be created and gives "File name too long".
    const std::string project(300, 'p');
    struct Case {
        const char *label;
        std::string to;
        std::string project;
        int status;
        // For list the entire stderr is compared, for export only a part, since an export may say
        // more once it has begun.
        std::string listError;   // exactly
        std::string exportError; // contained
    };
    TempFolder folder;
    const std::string longTo = folder.native(std::string(600, 'd')).string();
    const std::string out = folder.native("out").string();
    const std::string plainFile = folder.write("plain", "not a folder");
    // Declared after the temporary folder and thus destroyed before it, so the mount or the
    // permissions are undone by the time the folder around it is removed.
    const ReadOnlyFolder readOnly(folder.native("read-only"));
    const std::string readOnlyTo = folder.native("read-only").string();
    const std::string requester = "--to is longer than the host's file requester takes (511 "
                                  "characters as a host path)";
    const auto cannotWrite = [](const std::string &command, const std::string &to,
                                const std::string &reason) {
        return "zrhost " + command + ": cannot write " + to + ": " + reason + "\n";
    };
    // Only the first row is a mistake of usage, found from the length alone. In the others the
    // command line is well formed and the file system refuses, so the status is failed. Below a
    // plain file, as in "plain/out", the reason is still "Not a directory".
    std::vector<Case> cases = {
        {"--to too long for the file requester", longTo, "", zrhost::EXIT_USAGE,
         "zrhost list: " + requester + "\nRun \"zrhost list --help\" for usage.\n",
         "zrhost export: " + requester},
        {"--to a plain file", plainFile, "", zrhost::EXIT_FAILED,
         cannotWrite("list", plainFile, "Not a directory"),
         cannotWrite("export", plainFile, "Not a directory")},
        {"--to a folder below a plain file", plainFile + "/out", "", zrhost::EXIT_FAILED,
         cannotWrite("list", plainFile + "/out", "Not a directory"),
         cannotWrite("export", plainFile + "/out", "Not a directory")},

        {"a 300-character project name", out, project, zrhost::EXIT_FAILED,
         "zrhost list: the export cannot create " + out + "/scenes/" + project +
             ": File name too long\n",
         "Unable to create temporary copy of scene"},
    };
    // Added only where the folder really refuses a file. For root without the mount the permission
    // bits mean nothing, the commands would succeed, and the rows would fail for no reason of
    // zrhost's; the note printed below tells that they were left out.
    if (readOnly.refuses()) {
        cases.push_back({"--to a read-only folder", readOnlyTo, "", zrhost::EXIT_FAILED,
                         cannotWrite("list", readOnlyTo, readOnly.reason()),
                         cannotWrite("export", readOnlyTo, readOnly.reason())});
        cases.push_back({"--to a folder to be made in a read-only folder", readOnlyTo + "/out", "",
                         zrhost::EXIT_FAILED,
                         cannotWrite("list", readOnlyTo + "/out", readOnly.reason()),
                         cannotWrite("export", readOnlyTo + "/out", readOnly.reason())});
    } else {
        std::cout << "The read-only rows are skipped: root cannot mount a read-only file "
                     "system here, and writes past permissions.\n";
    }
    folder.write("content/images/sky.tga", "sky");
    const auto scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
    std::filesystem::create_directories(folder.native("install"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // The export of the row before may have left files here, and the check after list needs to
        // start from a folder that does not exist.
        std::filesystem::remove_all(out);
        // Both commands get the same options. Where a row has no project the value is an empty
        // string.
        const std::vector<std::string> options = {"--to",      c.to,
                                                  "--project", c.project,
                                                  "--install", folder.native("install").string(),
                                                  "--temp",    folder.native().string()};
        std::vector<std::string> list = {"list", scene};
        list.insert(list.end(), options.begin(), options.end());
        // list goes first, so that an export folder found after it can only be its doing.
        const Outcome listed = runZrhost(list);
        EXPECT_EQ(listed.status, c.status);
        EXPECT_EQ(listed.out, "");
        EXPECT_EQ(listed.err, c.listError);
        EXPECT_FALSE(std::filesystem::exists(out)) << "list writes nothing";

        std::vector<std::string> exported = {"export", scene, "--quiet"};
        exported.insert(exported.end(), options.begin(), options.end());
        const Outcome run = runZrhost(exported);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.exportError), std::string::npos) << run.err;
    }
}

// Without --content, verify of a scene in an export's scenes folder looks in the export.
// A likely mistake is a warning on stderr and the command goes on; with --strict it is the
// malformed-scene error, and an export writes nothing.
TEST(Cli, SceneWarningsGoToStderrAndStrictMakesThemMalformed) {
    TempFolder folder;
    const auto scene =
        folder.write("content/scenes/shot.zrs", "NullObject Pivot\nLoadObjekt objects/a.zob\n");
    const std::string to = folder.native("out").string();
    std::filesystem::create_directories(folder.native("install"));
    const std::vector<std::string> folders{"--install", folder.native("install").string(), "--temp",
                                           folder.native().string()};
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    // Used with "warning: " or "error: " in front: the text about the line is the same, and
    // --strict changes only the word before it, the extra line after it and the status.
    const std::string warning = scene + ":2: LoadObjekt is no keyword; did you mean LoadObject?\n";
    const Case cases[] = {
        {"list", {"list", scene}, zrhost::EXIT_SUCCEEDED, "zrhost list: warning: " + warning},
        {"verify", {"verify", scene}, zrhost::EXIT_SUCCEEDED, "zrhost verify: warning: " + warning},
        {"list --strict",
         {"list", scene, "--strict"},
         zrhost::EXIT_USAGE,
         "zrhost list: error: " + warning + "zrhost list: --strict: the scene has likely mistakes"},
        {"verify --strict",
         {"verify", "--strict", scene},
         zrhost::EXIT_USAGE,
         "zrhost verify: error: " + warning},
        {"export --strict",
         {"export", scene, "--to", to, "--strict"},
         zrhost::EXIT_USAGE,
         "zrhost export: error: " + warning + "zrhost export: --strict"},
        {"export",
         {"export", scene, "--to", to},
         zrhost::EXIT_SUCCEEDED,
         "zrhost export: warning: " + warning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = c.arguments;
        if (arguments.front() != "verify") {
            arguments.insert(arguments.end(), folders.begin(), folders.end());
        }
        const Outcome outcome = runZrhost(arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        // A comparison from the first character, so the command and the word "warning" or "error"
        // have to open the stream; what follows the given text is left open.
        EXPECT_EQ(outcome.err.rfind(c.err, 0), 0u) << outcome.err;
        // The strict export comes before the plain one: it must have left nothing behind.
        EXPECT_EQ(std::filesystem::exists(to), c.label == std::string("export"));
    }
}

TEST(Cli, VerifyOfAnExportedSceneLooksInTheExportFolder) {
    struct Case {
        const char *label;
        const char *project;
        const char *exportedScene;
    };
    // The two scenes lie at different depths below the export, out/scenes/Shot_1 and out/scenes.
    // For both, verify has to find its way up to out without being told the folder.
    const Case cases[] = {
        {"with a project", "Shot 1", "out/scenes/Shot_1/shot.zrs"},
        {"without a project", "", "out/scenes/shot.zrs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.write("content/images/sky.tga", "sky");
        const auto scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
        std::filesystem::create_directories(folder.native("install"));
        // Asserted, because without an exported scene the verify below would fail for a reason
        // that has nothing to do with where it looks.
        ASSERT_EQ(runZrhost({"export", scene, "--to", folder.native("out").string(), "--project",
                             c.project, "--install", folder.native("install").string(), "--temp",
                             folder.native().string()})
                      .status,
                  zrhost::EXIT_SUCCEEDED);
        const Outcome outcome = runZrhost({"verify", folder.native(c.exportedScene).string()});
        EXPECT_EQ(outcome.status, zrhost::EXIT_SUCCEEDED) << outcome.out << outcome.err;
        // The folder is named in the output, so this shows not just that the references resolve
        // but that they were looked up in the export and not in the content folder, where the
        // image exists as well.
        EXPECT_EQ(outcome.out, folder.native(c.exportedScene).string() +
                                   ": 0 references do not resolve inside " +
                                   folder.native("out").string() + "\n");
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
    // 2 rows of 4 columns make 8 samples a page. Counting from 0, sample 20 is 2 full pages and 4
    // more, so it lies on the third of 3 pages. A cancel prints -1 even though a pick was given.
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome outcome = runZrhost(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.out.rfind(c.printed, 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "");
        if (c.status == zrhost::EXIT_SUCCEEDED) {
            // The printed text and the newline alone would make exactly this size, so anything
            // larger means that a caption stands between them. Its words are not checked.
            EXPECT_GT(outcome.out.size(), std::string(c.printed).size() + 1) << "a caption";
        }
        // remove returns whether there was a file to remove. One call therefore checks for the
        // snapshot and clears it away, so that the next row does not find an old one.
        EXPECT_EQ(std::filesystem::remove(png), c.snapshot);
    }
}

// The gallery's size is bounded before the module runs. A size at a limit passes the bounds and
// meets the next check, a pick one past the last sample.
TEST(Cli, GallerySizesAreBoundedBeforeTheModuleRuns) {
    struct Case {
        const char *label;
        std::vector<std::string> sizes;
        std::string pick;
        std::string message;
    };
    // Each limit is tried from both sides. At a limit the pick equals the number of samples, one
    // past the last, so a complaint about the pick proves that the size was accepted: 16 x 64 x 64
    // is 65536. Past a limit the pick is 0, so only the size can be at fault. 331 x 11 x 18 is
    // 65538, where each number is allowed by itself and only the product is too large. The last
    // row's 4294967296 would become 0 if it were cut to 32 bits.
    const Case cases[] = {
        {"1000 tabs",
         {"--tabs", "1000", "--rows", "1", "--columns", "1"},
         "1000",
         "--pick must be below 1000\n"},
        {"1001 tabs",
         {"--tabs", "1001", "--rows", "1", "--columns", "1"},
         "0",
         "--tabs needs a whole number from 1 to 1000\n"},
        {"64 rows", {"--rows", "64", "--columns", "1"}, "64", "--pick must be below 64\n"},
        {"65 rows",
         {"--rows", "65", "--columns", "1"},
         "0",
         "--rows needs a whole number from 1 to 64\n"},
        {"64 columns", {"--rows", "1", "--columns", "64"}, "64", "--pick must be below 64\n"},
        {"65 columns",
         {"--rows", "1", "--columns", "65"},
         "0",
         "--columns needs a whole number from 1 to 64\n"},
        {"65536 samples",
         {"--tabs", "16", "--rows", "64", "--columns", "64"},
         "65536",
         "--pick must be below 65536\n"},
        {"65538 samples",
         {"--tabs", "331", "--rows", "11", "--columns", "18"},
         "0",
         "--tabs x --rows x --columns makes 65538 samples; at most 65536\n"},
        {"69632 samples",
         {"--tabs", "17", "--rows", "64", "--columns", "64"},
         "0",
         "--tabs x --rows x --columns makes 69632 samples; at most 65536\n"},
        {"tabs far past a 32-bit number",
         {"--tabs", "4294967296"},
         "0",
         "--tabs needs a whole number from 1 to 1000\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = {"gallery", "--pick", c.pick};
        arguments.insert(arguments.end(), c.sizes.begin(), c.sizes.end());
        const Outcome outcome = runZrhost(arguments);
        EXPECT_EQ(outcome.status, zrhost::EXIT_USAGE);
        // Nothing on stdout, which would otherwise hold the line about the picked sample.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.rfind("zrhost gallery: " + c.message, 0), 0u) << outcome.err;
    }
}

} // namespace
