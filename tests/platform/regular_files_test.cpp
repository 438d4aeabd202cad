/*
 * Runs one table of readers against paths that are no regular file, then against a plain one. Each
 * reader wraps a platform call in a predicate that is true on refusal, so both tests share the
 * table and differ only in the answer they expect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

class RegularFilesTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

// Each way the platform opens a file for reading; true when it refused the file.
struct Reader {
    const char *label;
    // Only the whole-file copy uses copyTo; the other readers ignore it.
    std::function<bool(const std::string &hostPath, const std::string &copyTo)> refuses;
};

const Reader READERS[] = {
    {"can open for reading",
     [](const std::string &path, const std::string &) {
         return !platform::canOpenForReading(path);
     }},
    {"text reader",
     [](const std::string &path, const std::string &) {
         platform::TextReader reader;
         // A refusal counts only if the failed open also leaves the reader closed.
         return !reader.open(path) && !reader.isOpen();
     }},
    {"binary file",
     [](const std::string &path, const std::string &) {
         platform::BinaryFile file;
         return !file.open(path, platform::BinaryFile::Mode::Read) && !file.isOpen();
     }},
    {"whole-file copy",
     [](const std::string &path, const std::string &copyTo) {
         const platform::CopyOutcome outcome = platform::copyWholeFile(path, copyTo);
         // For a copy, refusal means the source is reported missing and no byte was copied.
         return outcome.status == platform::CopyStatus::SourceMissing && outcome.bytesCopied == 0;
     }},
};

TEST_F(RegularFilesTest, AFifoADeviceOrAFolderIsNotAFileToRead) {
    ASSERT_EQ(::mkfifo(folder.native("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.native("folder"));
    const struct {
        const char *label;
        std::string hostPath;
    } sources[] = {
        {"FIFO without a writer", folder.host("fifo")},
        {"character device", "C:\\dev\\zero"},
        {"folder", folder.host("folder")},
    };
    for (const auto &source : sources) {
        for (const Reader &reader : READERS) {
            SCOPED_TRACE(std::string(source.label) + ", " + reader.label);
            const std::string copy = folder.host("copy");
            // Opening a FIFO for reading blocks until a writer comes, so a reader that tried it
            // would hang the test without the time bound.
            EXPECT_EQ(testsupport::runTimeBounded(
                          [&] { return reader.refuses(source.hostPath, copy) ? 1 : 0; }),
                      1);
            EXPECT_FALSE(std::filesystem::exists(folder.native("copy")));
        }
    }
}

TEST_F(RegularFilesTest, ARegularFileIsRead) {
    folder.write("plain", "bytes");
    for (const Reader &reader : READERS) {
        SCOPED_TRACE(reader.label);
        EXPECT_FALSE(reader.refuses(folder.host("plain"), folder.host("copy")));
    }
    // Written by the copying reader; a false from refuses does not by itself show that the bytes
    // arrived.
    EXPECT_EQ(folder.read("copy"), "bytes");
}

} // namespace
