/*
 * Runs exporter::writeJobFiles on the fixture's job and compares the two files it leaves in the
 * logs folder, joblog and joblog.html, byte for byte with text spelled out here. The return value
 * is checked with them: 1 when both files were written and closed, 0 when either failed. Failures
 * come from a missing folder, a directory in a file's place, or an injected system call fault.
 * exporter::linkAddress is also tested directly, because its result is what the page puts in the
 * link.
 */
#include "exporter/delivery/job_files.h"
#include "tests/exporter/delivery/delivery_fixture.h"
#include "tests/support/scoped_system_call_fault.h"

#include <cerrno>

namespace {

using delivery_test::DeliveryFixture;
using JobFilesTest = DeliveryFixture;

// Frames 1 to 60 and the other values come from the fixture's job, so a change there has to be
// repeated here and in expectedPage.
const std::string expectedParameterFile =
    "filetype\tZRS\r\n"
    "imagetype\tTGA\r\n"
    "startframe\t1\r\n"
    "endframe\t60\r\n"
    "thumbstep\t10\r\n"
    "priority\tNormal\r\n"
    "comments\tJob submission via - Zerith Scene Export - v1.2\r\n";

// The address is inserted as passed, so callers give it already escaped. The HREF has no quotes
// around it, so a raw blank or > would end the address early.
std::string expectedPage(const std::string &address) {
    return "<TABLE BORDER=4>\r\n"
           "<TR><TD><STRONG>The upload directory for this job</STRONG></TD><TD><A HREF=" +
           address +
           ">Click here to upload files</A></TD></TR>\r\n"
           "<TR><TD><STRONG>filetype</STRONG></TD><TD>ZRS</TD></TR>\r\n"
           "<TR><TD><STRONG>imagetype</STRONG></TD><TD>TGA</TD></TR>\r\n"
           "<TR><TD><STRONG>startframe</STRONG></TD><TD>1</TD></TR>\r\n"
           "<TR><TD><STRONG>endframe</STRONG></TD><TD>60</TD></TR>\r\n"
           "<TR><TD><STRONG>thumbstep</STRONG></TD><TD>10</TD></TR>\r\n"
           "<TR><TD><STRONG>priority</STRONG></TD><TD>Normal</TD></TR>\r\n"
           "<TR><TD><STRONG>comments</STRONG></TD><TD>Job submission via - Zerith Scene "
           "Export - v1.2</TD></TR>\r\n"
           "</TABLE>\r\n";
}

TEST_F(JobFilesTest, FramesOneToSixtyByteForByte) {
    // The exact comparison below would also show new lines appended to this text instead of
    // replacing it.
    writeBytes("logs/joblog", "an older, longer job parameter file that is replaced");
    job.paths.uploadDir = "https://render.example.com/up/job_42?user=7";
    EXPECT_EQ(exporter::writeJobFiles(job), 1);
    EXPECT_EQ(readBytes("logs/joblog"), expectedParameterFile);
    EXPECT_EQ(readBytes("logs/joblog.html"),
              expectedPage("https://render.example.com/up/job_42?user=7"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JobFilesTest, EmptyUploadDirStillGivesTheLinkText) {
    // A Text without a value and one holding an empty string must give the same page, with nothing
    // after HREF=.
    for (const exporter::Text &uploadDir : {exporter::Text{}, exporter::Text{""}}) {
        SCOPED_TRACE(uploadDir ? "empty text" : "none");
        job.paths.uploadDir = uploadDir;
        EXPECT_EQ(exporter::writeJobFiles(job), 1);
        EXPECT_EQ(readBytes("logs/joblog.html"), expectedPage(""));
    }
}

TEST_F(JobFilesTest, LinkAddressCharactersThatWouldBreakItAreReferences) {
    struct Case {
        const char *label;
        const char *uploadDir;
        const char *address;
    };
    // A replaced character becomes a decimal reference to its code: & is 38, so it turns into
    // &#38;. An & that already starts a reference is escaped again, which makes the link show the
    // text as it was given.
    const Case cases[] = {
        {"ordinary address", "http://h.example/a_b-c/%20d?e=1;f=~g#h",
         "http://h.example/a_b-c/%20d?e=1;f=~g#h"},
        {"ampersand", "/up?a=1&b=2", "/up?a=1&#38;b=2"},
        {"angle brackets", "/x><script>", "/x&#62;&#60;script&#62;"},
        {"quotes", "/\"q\"'s", "/&#34;q&#34;&#39;s"},
        {"blanks", "/a b\tc\r\nd", "/a&#32;b&#9;c&#13;&#10;d"},
        {"reference kept literal", "&amp;", "&#38;amp;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(exporter::linkAddress(c.uploadDir), c.address);
    }
    job.paths.uploadDir = "/a b>c";
    EXPECT_EQ(exporter::writeJobFiles(job), 1);
    EXPECT_EQ(readBytes("logs/joblog.html"), expectedPage("/a&#32;b&#62;c"));
}

TEST_F(JobFilesTest, NoLogsFolderWritesNeitherFile) {
    std::filesystem::remove_all(native_ / "logs");
    EXPECT_EQ(exporter::writeJobFiles(job), 0);
    EXPECT_FALSE(exists("logs"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JobFilesTest, ParameterFileThatCannotBeOpenedStillGetsThePage) {
    // A directory of that name makes opening the file fail, while the page beside it can still be
    // written.
    std::filesystem::create_directory(native_ / "logs/joblog");
    EXPECT_EQ(exporter::writeJobFiles(job), 0);
    EXPECT_EQ(readBytes("logs/joblog.html"), expectedPage(""));
    EXPECT_TRUE(messages.empty());
}

TEST_F(JobFilesTest, FailedWriteOrCloseIsAFailure) {
    struct Case {
        const char *label;
        platform::SystemCall call; // each line is one write, each file one open and one close
        int n;
    };
    // The counts run across both files. The parameter file takes writes 1 to 7, so write 9 is the
    // page's second line, and the second open and close belong to the page.
    const Case cases[] = {
        {"parameter file line", platform::SystemCall::Fwrite, 3},
        {"parameter file close", platform::SystemCall::Fclose, 1},
        {"page line", platform::SystemCall::Fwrite, 9},
        {"page close", platform::SystemCall::Fclose, 2},
        {"page open", platform::SystemCall::Open, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // No earlier file to replace: its landing would open it once more.
        std::filesystem::remove(native_ / "logs/joblog");
        std::filesystem::remove(native_ / "logs/joblog.html");
        const testsupport::ScopedSystemCallFault fault(testsupport::failing(c.call, c.n, EIO));
        EXPECT_EQ(exporter::writeJobFiles(job), 0);
        // Proves that the nth call was reached, so a 0 with some other cause cannot pass.
        EXPECT_TRUE(fault.fired());
    }
}

} // namespace
