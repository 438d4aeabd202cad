/*
 * Fills an export job by hand, has writeResultLogs turn it into three logs on disk and reads them
 * back. File nodes give mod_hist.log, plug-ins give plugins.log and job errors give err_info.log,
 * which is also the order of writing. A log that fails becomes one more job error, so
 * err_info.log, coming last, can still list the failures of the two before it; its own failure is
 * told to the host. Expected texts are built with line feeds and passed through crlf, as the files
 * hold CRLF line ends. One test calls logText directly, the escaping that keeps names apart and on
 * their lines.
 */
#include "exporter/logs/result_logs.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "exporter/core/error_list.h"
#include "exporter/core/log_text.h"
#include "tests/exporter/writer/writer_fixtures.h"
#include "tests/support/scoped_system_call_fault.h"

namespace writer_test {
namespace {

using exporter::FileNode;
using exporter::FileSet;

// Status and null flag are set independently, so a null object needs both: FileStatus::NullObject
// and true. Fields not named here keep their defaults.
FileNode fileNode(std::string sourcePath, std::string fileName, exporter::FileStatus status,
                  bool isNullObject = false) {
    FileNode node;
    node.sourcePath = std::move(sourcePath);
    node.fileName = std::move(fileName);
    node.status = status;
    node.isNullObject = isNullObject;
    return node;
}

// Enters the node after every node of the set, so that walks meet nodes in the order added.
void append(FileSet &set, FileNode node) {
    // Walking the links rather than the nodes makes an empty set no special case: the loop ends at
    // once and the node becomes the root. Otherwise the node hangs to the right of the last one,
    // where an in-order walk comes to it last.
    FileSet *link = &set;
    while (*link) {
        link = &(*link)->right;
    }
    *link = std::make_unique<FileNode>(std::move(node));
}

// Both lines name demo.zrs, so a job whose logs are compared with header() must carry that name as
// its source scene and as its modified scene.
constexpr std::string_view HEADER_TAIL = "\n"
                                         "Source Scene File: demo.zrs\n"
                                         "Modified Scene File: demo.zrs\n"
                                         "\n";

// Only the banner differs between the three logs. The text uses bare line feeds, so it has to go
// through crlf before it is compared with a file.
std::string header(std::string_view banner) {
    return "\nZerith Scene Export - v1.2\n" + std::string(banner) + "\n" + std::string(HEADER_TAIL);
}

class ResultLogsTest : public WriterTest {
protected:
    // The base set-up comes first, as it prepares the job changed here. These folders serve as
    // text for the "Relocated to" lines, such as Z:\e\objects plus car.dat giving
    // Z:\e\objects\car.dat; the logs themselves are read from below exportDir().
    void SetUp() override {
        WriterTest::SetUp();
        job.paths.objectsDestDir = "Z:\\e\\objects";
        job.paths.imagesDestDir = "Z:\\e\\images";
    }

    std::string log(std::string_view name) const { return readFile(exportDir() / "logs" / name); }
    // The folder is made before the logs are written, and making it again does no harm. The test
    // of unwritable logs calls writeResultLogs itself, because there the state of this folder is
    // what is being tried.
    void writeLogs() {
        std::filesystem::create_directories(exportDir() / "logs");
        exporter::writeResultLogs(job);
    }
};

TEST_F(ResultLogsTest, ListsFilesPluginsAndErrorsInKeyOrder) {
    append(job.plan.objectSet,
           fileNode("Z:\\c\\Objects\\car.dat", "car.dat", exporter::FileStatus::Located));
    // A null object has no source path. Its entry shows the file name instead, has no "Relocated
    // to" line and is followed by a blank line, unlike the entries around it.
    append(job.plan.objectSet, fileNode("", "Null", exporter::FileStatus::NullObject, true));
    append(job.plan.objectSet,
           fileNode("Z:\\c\\Objects\\tree.dat", "tree.dat", exporter::FileStatus::NotFound));
    append(job.plan.imageSet,
           fileNode("Z:\\c\\Images\\sky.tga", "sky.tga", exporter::FileStatus::Image));
    // Blur goes in before Alpha, while the log is expected to list Alpha first: the order comes
    // from the names, not from the insertion.
    exporter::insertPlugin(job.plugins, "Blur", "ImageFilter");
    exporter::insertPlugin(job.plugins, "Alpha", "Shader");
    // One error makes three lines and a blank one: the heading, then each of the two paths on its
    // own line after a tab.
    exporter::addError(3, 1, "file not found: ", "Z:\\c\\Objects\\tree.dat",
                       "Z:\\e\\objects\\tree.dat", job);
    writeLogs();

    EXPECT_EQ(log("mod_hist.log"), crlf(header("* * * * Scene export processing results * * * *") +
                                        "Object Files:\n\n"
                                        "Original File: Z:\\c\\Objects\\car.dat\n"
                                        " Relocated to: Z:\\e\\objects\\car.dat\n"
                                        " >> File Located <<\n"
                                        "Original File: Null\n"
                                        " Determined to be null object\n"
                                        "\n"
                                        "Original File: Z:\\c\\Objects\\tree.dat\n"
                                        " Relocated to: Z:\\e\\objects\\tree.dat\n"
                                        " >> FILE NOT FOUND <<\n"
                                        "\nImage Files:\n\n"
                                        "Original File: Z:\\c\\Images\\sky.tga\n"
                                        " Relocated to: Z:\\e\\images\\sky.tga\n"
                                        " Determined to be an image\n"));
    EXPECT_EQ(log("plugins.log"),
              crlf(header("* * * * Plugin processing results * * * *") +
                   "NOTE (IN BIG BIG LETTERS):\n"
                   "If the following plugins require support files\n"
                   "  (i.e., xxx.PSM file(s)) You will need to manually gather\n"
                   "  these files and place them in the 'Export Content\n"
                   "  Directory' location.\n"
                   "\n\n"
                   "        Plug-in: Alpha\n"
                   "    Description: Shader\n"
                   "\n"
                   "        Plug-in: Blur\n"
                   "    Description: ImageFilter\n"
                   "\n"));
    EXPECT_EQ(log("err_info.log"), crlf(header("* * * * Processing errors * * * *") +
                                        "   0 >> file not found: \n"
                                        "   0 >>\tZ:\\c\\Objects\\tree.dat\n"
                                        "   0 >>\tZ:\\e\\objects\\tree.dat\n"
                                        "\n"));
    // The job holds each log's path with forward slashes after the folder, while error entries and
    // notices show the same path with backslashes.
    const std::string logs = host(exportDir()) + "/logs/";
    EXPECT_EQ(job.paths.modHistLogPath, logs + "mod_hist.log");
    EXPECT_EQ(job.paths.pluginsLogPath, logs + "plugins.log");
    EXPECT_EQ(job.paths.errInfoLogPath, logs + "err_info.log");
}

// A name may hold any byte: each entry stays on its lines however the name reads.
TEST_F(ResultLogsTest, ControlCharactersInNamesAreWrittenEscaped) {
    append(job.plan.imageSet, fileNode("Z:\\c\\a\nb.tga", "a\nb.tga", exporter::FileStatus::Image));
    // The length of 7 is needed because the name holds a zero byte: built from the literal alone,
    // the string would stop there and lose the final z.
    append(job.plan.objectSet, fileNode("", std::string("N\r\t\x01\x7F\0z", 7),
                                        exporter::FileStatus::NullObject, true));
    exporter::insertPlugin(job.plugins, "Bl\x1bur", "Image\rFilter");
    exporter::addError(3, 1, "file not found: ", "Z:\\c\\x\ny.tga", "Z:\\e\\x\ny.tga", job);
    writeLogs();

    const std::string modHist = log("mod_hist.log");
    // The line ends on both sides of the searched text prove that the entry fills exactly one
    // line. Each control byte turns into a percent sign and two upper-case hex digits, so a
    // carriage return, 0x0D, reads %0D.
    EXPECT_NE(modHist.find("\r\nOriginal File: N%0D%09%01%7F%00z\r\n"), std::string::npos)
        << modHist;
    EXPECT_NE(modHist.find("\r\nOriginal File: Z:\\c\\a%0Ab.tga\r\n"
                           " Relocated to: Z:\\e\\images\\a%0Ab.tga\r\n"),
              std::string::npos)
        << modHist;
    EXPECT_NE(log("plugins.log").find("Plug-in: Bl%1Bur\r\n    Description: Image%0DFilter\r\n"),
              std::string::npos);
    EXPECT_NE(
        log("err_info.log").find("   0 >>\tZ:\\c\\x%0Ay.tga\r\n   0 >>\tZ:\\e\\x%0Ay.tga\r\n"),
        std::string::npos);
}

// A line feed in a name and a backslash followed by "n" are two names, and two lines of the log;
// so are a name holding the escape character and one holding what it would escape.
TEST_F(ResultLogsTest, NamesThatDifferStayApartInTheLogs) {
    append(job.plan.imageSet,
           fileNode("Z:\\c\\Images\\a\nb.tga", "a\nb.tga", exporter::FileStatus::Image));
    // Here the backslash is a path separator: the file is nb.tga in a folder named a, so only
    // nb.tga is carried over to the images folder.
    append(job.plan.imageSet,
           fileNode("Z:\\c\\Images\\a\\nb.tga", "nb.tga", exporter::FileStatus::Image));
    append(job.plan.imageSet,
           fileNode("Z:\\c\\Images\\a%0Ab.tga", "a%0Ab.tga", exporter::FileStatus::Image));
    writeLogs();

    std::vector<std::string> entries;
    std::istringstream modHist(log("mod_hist.log"));
    // getline cuts at the line feed and leaves the carriage return, which is why the expected
    // entries end in \r. A raw line feed in a name would cut its entry short and fail the
    // comparison.
    for (std::string line; std::getline(modHist, line);) {
        if (line.starts_with("Original File: ") || line.starts_with(" Relocated to: ")) {
            entries.push_back(line);
        }
    }
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "Original File: Z:\\c\\Images\\a%0Ab.tga\r",
                           " Relocated to: Z:\\e\\images\\a%0Ab.tga\r",
                           "Original File: Z:\\c\\Images\\a\\nb.tga\r",
                           " Relocated to: Z:\\e\\images\\nb.tga\r",
                           "Original File: Z:\\c\\Images\\a%250Ab.tga\r",
                           " Relocated to: Z:\\e\\images\\a%250Ab.tga\r",
                       }));
}

// Every name stands for itself: no two names are written alike, and a name without a control
// character or the escape character is written as it is.
TEST(LogText, EscapesControlCharactersAndTheEscapeCharacterOnly) {
    struct Case {
        const char *label;
        std::string name;
        std::string text;
    };
    // The name that starts with a zero byte is built with its length, 3; without it the string
    // would be empty and the row would try nothing new.
    const Case cases[] = {
        {"a host path: as it is", "Z:\\c\\Images\\a\\nb.tga", "Z:\\c\\Images\\a\\nb.tga"},
        {"a native path and other punctuation: as it is", "/c/a b~#^!&$@.tga", "/c/a b~#^!&$@.tga"},
        {"bytes above 0x7F: as they are", "\xC3\xA9\xFF.tga", "\xC3\xA9\xFF.tga"},
        {"empty", "", ""},
        {"a line feed", "Images/a\nb.tga", "Images/a%0Ab.tga"},
        {"a carriage return and a tab", "a\r\tb", "a%0D%09b"},
        {"the first and last control characters and DEL", std::string("\0\x1F\x7F", 3),
         "%00%1F%7F"},
        {"the escape character", "100%.tga", "100%25.tga"},
        {"an escape's own text", "a%0Ab", "a%250Ab"},
    };
    // Collects the texts of all rows. The names differ from one another, so an insertion that
    // finds its text already present means two names are written alike.
    std::set<std::string> texts;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(exporter::logText(c.name), c.text);
        EXPECT_TRUE(texts.insert(exporter::logText(c.name)).second) << "written as another name";
    }
}

// A section without entries says so under a repeated title line. mod_hist.log does this once for
// each set and closes with a line end, while the other two stop right after their sentence;
// comparing whole files pins down both endings.
TEST_F(ResultLogsTest, EmptySetsAndNoErrorsSaySoAndTwoLogsEndWithoutNewline) {
    writeLogs();
    EXPECT_EQ(log("mod_hist.log"),
              crlf(header("* * * * Scene export processing results * * * *") +
                   "Object Files:\n\n"
                   "Zerith Scene Export - v1.2\nDid not locate any objects in scene\n"
                   "\nImage Files:\n\n"
                   "Zerith Scene Export - v1.2\nDid not locate any images in scene\n"));
    EXPECT_EQ(log("plugins.log"),
              crlf(header("* * * * Plugin processing results * * * *") +
                   "Zerith Scene Export - v1.2\nScene Plug-in detection identified no plug-ins"));
    EXPECT_EQ(log("err_info.log"),
              crlf(header("* * * * Processing errors * * * *") +
                   "Zerith Scene Export - v1.2\nProcessing generated no error messages"));
}

TEST_F(ResultLogsTest, SecondRunReplacesTheLogs) {
    exporter::insertPlugin(job.plugins, "Blur", "ImageFilter");
    exporter::addError(3, 1, "file not found: ", "a", "b", job);
    writeLogs();
    // A fresh job has no plug-ins or errors, and sharing the logs folder makes it write to the
    // same three files. The first plugins.log is longer than the second, so text left over from it
    // would show up in the comparison.
    exporter::ExportJob second;
    second.paths.sceneName = "demo.zrs";
    second.paths.modifiedSceneName = "demo.zrs";
    second.plan.sceneName = "demo.zrs";
    second.paths.logsDestDir = job.paths.logsDestDir;
    exporter::writeResultLogs(second);
    EXPECT_EQ(log("err_info.log"),
              crlf(header("* * * * Processing errors * * * *") +
                   "Zerith Scene Export - v1.2\nProcessing generated no error messages"));
    EXPECT_EQ(log("plugins.log"),
              crlf(header("* * * * Plugin processing results * * * *") +
                   "Zerith Scene Export - v1.2\nScene Plug-in detection identified no plug-ins"));
}

TEST_F(ResultLogsTest, LogThatCannotBeOpenedIsAnErrorAndTheOthersWritten) {
    // Makes the first open fail, which is that of mod_hist.log as the log written first. Later
    // opens succeed, so the other two logs can be written.
    const testsupport::ScopedSystemCallFault fault(
        testsupport::failing(platform::SystemCall::Open, 1, EIO));
    writeLogs();
    EXPECT_TRUE(fault.fired());
    EXPECT_FALSE(std::filesystem::exists(exportDir() / "logs" / "mod_hist.log"));
    EXPECT_TRUE(std::filesystem::exists(exportDir() / "logs" / "plugins.log"));
    EXPECT_NE(log("err_info.log").find("error writing file: \r\n"), std::string::npos)
        << "the fault fired and err_info.log lists it";
    // The path is read from the job although the log was never opened, so it has to be set even
    // when opening fails.
    EXPECT_EQ(errorHeadings(),
              std::vector<std::string>{"error writing file: " +
                                       exporter::toBackslashes(*job.paths.modHistLogPath)});
}

TEST_F(ResultLogsTest, ALogThatCannotBeWrittenIsAnErrorThatReachesTheUser) {
    const std::filesystem::path logs = exportDir() / "logs";
    // Each row blocks one or more logs and says which must fail and which must still appear. A
    // folder bearing a log's name, or a file in place of the logs folder, makes opening fail
    // without any injected fault.
    const struct {
        const char *label;
        std::function<void()> arrange;
        std::vector<std::string> failed; // the logs not written, in the order written
        std::set<std::string> written;
        int failingWrite = 0; // the nth write that fails (one a line); 0 for none
    } cases[] = {
        {"the logs folder is a file",
         [&] { writeFile(logs, "a file"); },
         {"mod_hist.log", "plugins.log", "err_info.log"},
         {}},
        {"mod_hist.log is a folder",
         [&] { std::filesystem::create_directories(logs / "mod_hist.log"); },
         {"mod_hist.log"},
         {"plugins.log", "err_info.log"}},
        {"plugins.log is a folder",
         [&] { std::filesystem::create_directories(logs / "plugins.log"); },
         {"plugins.log"},
         {"mod_hist.log", "err_info.log"}},
        {"err_info.log is a folder",
         [&] { std::filesystem::create_directories(logs / "err_info.log"); },
         {"err_info.log"},
         {"mod_hist.log", "plugins.log"}},
        {"a write of mod_hist.log fails half-way",
         [&] { std::filesystem::create_directories(logs); },
         {"mod_hist.log"},
         {"plugins.log", "err_info.log"},
         3},
    };
    // Entries and notices name the logs by host paths, backslashes throughout.
    const std::string logsPath = host(logs) + "\\";
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // Rows share one job and one export folder. Files, errors and host calls left by the row
        // before would count as this row's, so all are cleared before arrange puts its obstacle in
        // place.
        std::filesystem::remove_all(exportDir());
        std::filesystem::create_directories(exportDir());
        job.errors.clear();
        hostCalls().clear();
        job.paths.logsDestDir = host(logs);
        row.arrange();
        // The fault is set only after arrange, so that preparing the folder cannot use up the
        // counted writes, and it ends with the row, leaving the next one unaffected.
        std::optional<testsupport::ScopedSystemCallFault> fault;
        if (row.failingWrite > 0) {
            fault.emplace(
                testsupport::failing(platform::SystemCall::Fwrite, row.failingWrite, EIO));
        }
        exporter::writeResultLogs(job);
        // A fault that was never reached would leave the row proving nothing.
        EXPECT_TRUE(!fault || fault->fired());

        std::vector<std::string> headings;
        for (const std::string &name : row.failed) {
            headings.push_back("error writing file: " + logsPath + name);
        }
        EXPECT_EQ(errorHeadings(), headings) << "every failed log is an error entry";
        std::set<std::string> written;
        for (const char *name : {"mod_hist.log", "plugins.log", "err_info.log"}) {
            // Asking for a regular file keeps a folder of the same name from counting as a log. It
            // also means that a log whose third write fails must not remain on disk with the lines
            // written before.
            if (std::filesystem::is_regular_file(logs / name)) {
                written.insert(name);
            }
        }
        EXPECT_EQ(written, row.written);
        // Without err_info.log there is no file to list the failure in, so the host must be told.
        // Just one notice is expected, for err_info.log, even when all three logs fail; the other
        // failures stay in the job's errors.
        const bool errInfoFailed = row.written.count("err_info.log") == 0;
        if (errInfoFailed) {
            EXPECT_EQ(hostCalls(), std::vector<std::string>{"error \"error writing file: \" \"" +
                                                            logsPath + "err_info.log\""});
        } else {
            EXPECT_EQ(hostCalls(), std::vector<std::string>{});
            for (const std::string &name : row.failed) {
                // The path must follow the heading as its first detail line, so a heading
                // belonging to another failed log does not satisfy the search.
                EXPECT_NE(
                    log("err_info.log").find("error writing file: \r\n   0 >>\t" + logsPath + name),
                    std::string::npos)
                    << name;
            }
        }
    }
}

} // namespace
} // namespace writer_test
