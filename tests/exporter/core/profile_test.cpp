#include <cerrno>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "exporter/core/builtin_settings.h"
#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/core/profile.h"
#include "platform/platform.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using exporter::ExportJob;

// The export folder a job has before its profile is read. Finding it after a load means that no
// value for local_export was taken over.
constexpr const char *TEMP_DIR = "Z:\\tmp";

// A job as the preparation leaves it before the profile is read.
ExportJob preparedJob() {
    ExportJob job;
    // The folder is set both as stored and as working value, the project name only as a working
    // one. Saving falls back on stored values, so a job like this has a folder to fall back on but
    // no project name.
    job.choices.localExportDir = TEMP_DIR;
    job.choices.exportDirEdit = TEMP_DIR;
    job.choices.projectNameEdit = "change_me";
    return job;
}

class ProfileTest : public ::testing::Test {
protected:
    // The module state is shared by the whole process; without the reset a chosenBefore set in one
    // test would still be 1 in the next.
    void SetUp() override { exporter::moduleState() = exporter::ModuleState{}; }

    ExportJob loaded(const std::string &bytes) {
        folder_.write("exporter.cfg", bytes);
        return loadedFromFile();
    }
    ExportJob loadedFromFile() {
        // Each load gets a new job, so no value of an earlier load can pass for one read from the
        // file.
        ExportJob job = preparedJob();
        exporter::loadProfile(path(), job);
        return job;
    }
    std::string path() const { return folder_.host("exporter.cfg"); }

    testsupport::TempFolder folder_;
};

TEST_F(ProfileTest, NoFileGivesTheDefaults) {
    const ExportJob job = loadedFromFile();
    EXPECT_EQ(job.choices.exportDirEdit, TEMP_DIR);
    EXPECT_EQ(job.choices.projectNameEdit, "change_me");
    // The default name stands only in the working field; the stored name remains unset until a
    // profile supplies one.
    EXPECT_FALSE(job.choices.projectName);
    EXPECT_EQ(job.choices.loginEdit, "no_login");
    EXPECT_EQ(job.choices.passwordEdit, "blank_creds");
    EXPECT_EQ(job.choices.siteHostEdit, exporter::DEFAULT_SITE_HOST);
    EXPECT_EQ(job.choices.portEdit, 21);
    EXPECT_EQ(job.choices.profileVersion, 1);
    EXPECT_EQ(exporter::moduleState().chosenBefore, 0);
}

// A FIFO would block the load for ever and a device would feed it without end: neither is a
// profile, so each load runs bounded in time and must give the defaults.
TEST_F(ProfileTest, AProfileThatIsNoRegularFileGivesTheDefaults) {
    // mkfifo and std::filesystem need the native path, while loadProfile gets the host form of the
    // same file.
    const std::filesystem::path profile = folder_.native() / "exporter.cfg";
    const struct {
        const char *label;
        std::function<void()> arrange;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(profile.c_str(), 0600), 0); }},
        {"symlink to a character device",
         [&] { std::filesystem::create_symlink("/dev/zero", profile); }},
        {"folder", [&] { std::filesystem::create_directory(profile); }},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // Clears what the row before left, since neither the FIFO, the link nor the folder can be
        // made over an existing entry of another type. For a symlink this removes the link and not
        // its target.
        std::filesystem::remove_all(profile);
        row.arrange();
        // The bounded call hands back a single int, so the fields are compared inside it and
        // reduced to 1 or 0. A 0 and an empty result both fail the check that follows.
        const std::optional<int> defaults = testsupport::runTimeBounded([&] {
            ExportJob job = preparedJob();
            exporter::loadProfile(path(), job);
            return job.choices.exportDirEdit == TEMP_DIR &&
                           job.choices.projectNameEdit == "change_me" &&
                           job.choices.loginEdit == "no_login" && job.choices.portEdit == 21
                       ? 1
                       : 0;
        });
        EXPECT_EQ(defaults, 1);
    }
}

TEST_F(ProfileTest, LinesSetFieldsAsTheFileFormatSays) {
    const std::string longName(503, 'p');
    struct Case {
        const char *label;
        std::string file;
        exporter::Text exporter::UserChoices::*field;
        exporter::Text expected;
    };
    const std::vector<Case> cases = {
        {"login after an empty field", "login,,x\r\n", &exporter::UserChoices::loginEdit, "x"},
        {"value cut at the next comma", "local_export,C:\\a,b,noop\n",
         &exporter::UserChoices::exportDirEdit, "C:\\a"},
        {"line end before the value ends it", "login,\r\n", &exporter::UserChoices::loginEdit, ""},
        {"last line without a value", "login,", &exporter::UserChoices::loginEdit, "no_login"},
        {"key only", "login\n", &exporter::UserChoices::loginEdit, "no_login"},
        {"leading commas skipped", ",,,url,site.example.org,noop\n",
         &exporter::UserChoices::siteHostEdit, "site.example.org"},
        {"keys are case-sensitive", "LOGIN,me,noop\n", &exporter::UserChoices::loginEdit,
         "no_login"},
        {"later line wins", "project,one,noop\nproject,two,noop\n",
         &exporter::UserChoices::projectNameEdit, "two"},
        {"blanks kept", "project,My Shot,noop\r\n", &exporter::UserChoices::projectNameEdit,
         "My Shot"},
        {"password read", "password,secret,noop\n", &exporter::UserChoices::passwordEdit, "secret"},
        {"long line: the first piece is a line", "project," + longName + "login,joe,noop\n",
         &exporter::UserChoices::projectNameEdit, longName},
        {"long line: the second piece is a line", "project," + longName + "login,joe,noop\n",
         &exporter::UserChoices::loginEdit, "joe"},
        {"long line: the line end alone in the second piece",
         "login," + std::string(505, 'q') + "\nproject,after,noop\n",
         &exporter::UserChoices::loginEdit, std::string(505, 'q')},
        {"escapes decoded", "project,a%2Cb%0Ac%0Dd%25e,noop\n",
         &exporter::UserChoices::projectNameEdit, "a,b\nc\rd%e"},
        {"escapes in lower case", "project,a%2cb,noop\n", &exporter::UserChoices::projectNameEdit,
         "a,b"},
        {"the export folder decoded", "local_export,C:\\100%25 done%2C v2,noop\n",
         &exporter::UserChoices::exportDirEdit, "C:\\100% done, v2"},
        {"a lone CR kept in a value", "project,a\rb,noop\r\n",
         &exporter::UserChoices::projectNameEdit, "a\rb"},
        {"a login taken as it stands", "login,100%25done,noop\n", &exporter::UserChoices::loginEdit,
         "100%25done"},
        {"a password taken as it stands", "password,p%2Cq%0A,noop\n",
         &exporter::UserChoices::passwordEdit, "p%2Cq%0A"},
        {"a site taken as it stands", "url,a%25b,noop\n", &exporter::UserChoices::siteHostEdit,
         "a%25b"},
        {"other percent signs kept", "project,50%20off%,noop\n",
         &exporter::UserChoices::projectNameEdit, "50%20off%"},
        {"a NUL ends the value", std::string("local_export,C:\\a\0b,noop\n", 25),
         &exporter::UserChoices::exportDirEdit, "C:\\a"},
        {"a NUL in the key ends the line", std::string("project\0x,y,noop\n", 17),
         &exporter::UserChoices::projectNameEdit, "change_me"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const ExportJob job = loaded(row.file);
        EXPECT_EQ(job.choices.*row.field, row.expected);
    }
}

TEST_F(ProfileTest, NumbersReadFromTheStartOfTheValue) {
    struct Case {
        const char *label;
        std::string file;
        std::int32_t port;
        std::int32_t version;
    };
    // A number is read from blanks, a sign and digits up to the first other character, so "  -7x"
    // gives -7. A port of 0 becomes 21, also when the 0 comes from a value without digits. A
    // number too large is held at 2147483647, the top of the 32-bit range. An empty value after
    // the comma keeps the earlier number, whereas for login it empties the text.
    const std::vector<Case> cases = {
        {"zero port is the default", "port,0,noop\n", 21, 1},
        {"no digits reads zero", "port,abc,noop\n", 21, 1},
        {"blanks and sign allowed", "port,  -7x,noop\n", -7, 1},
        {"plain", "port,2121,noop\nversion,3,noop\n", 2121, 3},
        {"Version is not version", "version,4,noop\nVersion,9,noop\n", 21, 4},
        {"key-only line changes nothing", "version,4,noop\nversion\n", 21, 4},
        {"key and comma change nothing", "version,4,noop\nversion,\r\nport,80\nport,\n", 80, 4},
        {"huge number held to the range", "port,99999999999\n", 2147483647, 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const ExportJob job = loaded(row.file);
        EXPECT_EQ(job.choices.portEdit, row.port);
        // The port goes into the stored and the working field alike, with the default already
        // applied.
        EXPECT_EQ(job.choices.port, row.port);
        EXPECT_EQ(job.choices.profileVersion, row.version);
    }
}

TEST_F(ProfileTest, AnExportDirectoryMarksTheDirectoryAsChosen) {
    loaded("project,p,noop\n");
    // This first load has a profile but no local_export line, so the flag depends on that key and
    // not on a file being there.
    EXPECT_EQ(exporter::moduleState().chosenBefore, 0);
    loaded("local_export,D:\\out,noop\n");
    EXPECT_EQ(exporter::moduleState().chosenBefore, 1);
}

TEST_F(ProfileTest, SaveWritesExactlyTheFourLines) {
    ExportJob job = loaded("version,7,noop\nlogin,me,noop\npassword,secret,noop\nport,99\n");
    job.choices.exportDirEdit = "D:\\out";
    job.choices.projectNameEdit = "My Shot";
    ASSERT_EQ(exporter::saveProfile(path(), job), 1);
    // The file carries two version lines. A later line wins on loading, so it reads back as
    // version 1, and the 7 loaded before is gone. Login, password and port are not written at all.
    EXPECT_EQ(folder_.read("exporter.cfg"), "version,2,noop\r\n"
                                            "version,1,noop\r\n"
                                            "local_export,D:\\out,noop\r\n"
                                            "project,My Shot,noop\r\n");
    EXPECT_EQ(job.choices.profileVersion, 1);

    const ExportJob reread = loadedFromFile();
    EXPECT_EQ(reread.choices.profileVersion, 1);
    EXPECT_EQ(reread.choices.exportDirEdit, "D:\\out");
    // The job held a password when it was saved; the default coming back shows that it did not
    // reach the file.
    EXPECT_EQ(reread.choices.passwordEdit, "blank_creds");
}

TEST_F(ProfileTest, NamesAndFoldersSurviveTheRoundTrip) {
    struct Case {
        const char *label;
        std::string value;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"a path is saved as it is", "D:\\out\\My Shot", "D:\\out\\My Shot"},
        {"a comma", "a,b", "a%2Cb"},
        {"a line break", "a\nb", "a%0Ab"},
        {"a CR LF", "a\r\nb", "a%0D%0Ab"},
        {"a lone CR", "a\rb", "a%0Db"},
        {"a percent sign", "100%", "100%25"},
        {"an escape's own text", "%2C", "%252C"},
        {"blanks around", "  a b  ", "  a b  "},
        {"bytes beyond ASCII", "\xC3\xA9t\xE9", "\xC3\xA9t\xE9"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        ExportJob job = preparedJob();
        job.choices.exportDirEdit = row.value;
        job.choices.projectNameEdit = row.value;
        ASSERT_EQ(exporter::saveProfile(path(), job), 1);
        EXPECT_EQ(folder_.read("exporter.cfg"), "version,2,noop\r\nversion,1,noop\r\n"
                                                "local_export," +
                                                    row.saved + ",noop\r\nproject," + row.saved +
                                                    ",noop\r\n");
        const ExportJob reread = loadedFromFile();
        EXPECT_EQ(reread.choices.exportDirEdit, row.value);
        EXPECT_EQ(reread.choices.projectNameEdit, row.value);
    }
}

// "key,,noop" would load as the value "noop": an empty value is saved as the key and a comma,
// which the loader reads as the empty value.
TEST_F(ProfileTest, AnEmptyValueIsSavedAsTheKeyAndAComma) {
    const struct {
        const char *label;
        std::string file;
        std::string saved;
    } cases[] = {
        {"an empty project name", "local_export,D:\\out,noop\nproject,\n",
         "local_export,D:\\out,noop\r\nproject,\r\n"},
        {"an empty export folder", "local_export,\r\nproject,p,noop\n",
         "local_export,\r\nproject,p,noop\r\n"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        ExportJob job = loaded(row.file);
        job.choices.exportDirEdit = "";
        job.choices.projectNameEdit = "";
        const exporter::UserChoices stored = job.choices;
        ASSERT_EQ(exporter::saveProfile(path(), job), 1);
        EXPECT_EQ(folder_.read("exporter.cfg"), "version,2,noop\r\nversion,1,noop\r\n" + row.saved);
        const ExportJob reread = loadedFromFile();
        EXPECT_EQ(reread.choices.localExportDir, stored.localExportDir);
        EXPECT_EQ(reread.choices.projectName, stored.projectName);
    }
}

// A value no line holds whole would load back cut, or as settings of its own: the project name
// below, escaped, is longer than a piece, and written as it stands it would make the next run's
// export folder EVIL. Such a save writes nothing.
TEST_F(ProfileTest, AValueNoLineHoldsLeavesTheFileAsItWas) {
    std::string injection;
    for (int i = 0; i < 160; ++i) {
        injection += "a,";
    }
    injection += "\nlocal_export,Z:\\tmp\\EVIL";
    const std::string before = "version,2,noop\r\nlocal_export,D:\\kept,noop\r\n";
    struct Case {
        const char *label;
        std::string exportDir;
        std::string project;
    };
    const std::vector<Case> cases = {
        {"a project name that holds a setting", "D:\\out", injection},
        {"a NUL in the export folder", std::string("C:\\a\0b", 6), "p"},
        {"a NUL in the project name", "D:\\out", std::string("a\0b", 3)},
        {"a project name too long for one piece", "D:\\out", std::string(600, 'p')},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        folder_.write("exporter.cfg", before);
        ExportJob job = preparedJob();
        job.choices.exportDirEdit = row.exportDir;
        job.choices.projectNameEdit = row.project;
        EXPECT_EQ(exporter::saveProfile(path(), job), 0);
        EXPECT_EQ(folder_.read("exporter.cfg"), before);
        EXPECT_EQ(loadedFromFile().choices.exportDirEdit, "D:\\kept");
    }

    std::filesystem::remove(folder_.native() / "exporter.cfg");
    ExportJob job = preparedJob();
    job.choices.projectNameEdit = injection;
    EXPECT_EQ(exporter::saveProfile(path(), job), 0);
    EXPECT_FALSE(folder_.exists("exporter.cfg"));
}

// The loader reads a line whole when it fits one piece, its line end included: an escaped line
// of exactly that length is saved; one character more is refused, not cut.
TEST_F(ProfileTest, AnEscapedLineIsSavedUpToTheLengthOfOnePiece) {
    const std::size_t keyAndEnd =
        std::string("local_export,").size() + std::string(",noop\n").size();
    const std::string tail = ",v2";
    const std::string escapedTail = "%2Cv2";
    const struct {
        const char *label;
        std::size_t escapedLine; // characters, the line end counted as one
        std::int32_t saved;
    } cases[] = {
        {"one short of a piece", exporter::PROFILE_PIECE_LENGTH - 1, 1},
        {"exactly a piece", exporter::PROFILE_PIECE_LENGTH, 1},
        {"one past a piece", exporter::PROFILE_PIECE_LENGTH + 1, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const std::string before = "local_export,D:\\kept,noop\r\n";
        folder_.write("exporter.cfg", before);
        const std::string head(row.escapedLine - keyAndEnd - escapedTail.size(), 'd');
        const std::string value = head + tail;
        ExportJob job = preparedJob();
        job.choices.exportDirEdit = value;
        job.choices.projectNameEdit.reset();
        ASSERT_EQ(exporter::saveProfile(path(), job), row.saved);
        EXPECT_EQ(folder_.read("exporter.cfg"),
                  row.saved == 1 ? "version,2,noop\r\nversion,1,noop\r\nlocal_export," + head +
                                       escapedTail + ",noop\r\n"
                                 : before);
        EXPECT_EQ(loadedFromFile().choices.exportDirEdit, row.saved == 1 ? value : "D:\\kept");
    }
}

TEST_F(ProfileTest, EmptyWorkingValuesKeepTheStoredOnes) {
    ExportJob job = loaded("local_export,D:\\kept,noop\nproject,kept,noop\n");
    // An empty text and an unset value are treated alike: for both, saving takes the value stored
    // by the load.
    job.choices.exportDirEdit = "";
    job.choices.projectNameEdit.reset();
    ASSERT_EQ(exporter::saveProfile(path(), job), 1);
    EXPECT_EQ(folder_.read("exporter.cfg"),
              "version,2,noop\r\nversion,1,noop\r\nlocal_export,D:\\kept,noop\r\n"
              "project,kept,noop\r\n");

    ExportJob fresh = preparedJob();
    // Nothing was loaded into this job, so there is no stored name to fall back on and the project
    // line is left out, not written empty.
    fresh.choices.projectNameEdit.reset();
    ASSERT_EQ(exporter::saveProfile(path(), fresh), 1);
    EXPECT_EQ(folder_.read("exporter.cfg"),
              "version,2,noop\r\nversion,1,noop\r\nlocal_export,Z:\\tmp,noop\r\n");
}

TEST_F(ProfileTest, UnwritableProfileReportsFailure) {
    ExportJob job = preparedJob();
    EXPECT_EQ(exporter::saveProfile(folder_.host("missing\\exporter.cfg"), job), 0);

    struct Case {
        const char *label;
        platform::SystemCall call;
    };
    for (const Case &row : {Case{"a line cannot be written", platform::SystemCall::Fwrite},
                            Case{"the file cannot be closed", platform::SystemCall::Fclose}}) {
        SCOPED_TRACE(row.label);
        const testsupport::ScopedSystemCallFault fault(testsupport::failing(row.call, 1, EIO));
        EXPECT_EQ(exporter::saveProfile(path(), job), 0);
        EXPECT_TRUE(fault.fired());
    }
}

} // namespace
