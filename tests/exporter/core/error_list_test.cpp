/*
 * Checks the list of errors an export job gathers: how addError fills it, how writeErrorList
 * prints it and what the job's report is told. The text tests add entries to a fresh ExportJob and
 * compare what printed() reads back from a real file, line ends included. The others look at the
 * entries, at addError's result and at the calls a recording report receives. Capacity matters
 * throughout: addError answers 1 for an entry it keeps and -1 for one the full list drops.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "host/zr_report.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

namespace {

using exporter::addError;
using exporter::ExportJob;

// Writes the job's list to a file in a temporary folder of its own and returns the text. The
// writer is closed before the read, so the tests compare the finished file.
std::string printed(const ExportJob &job) {
    testsupport::TempFolder folder;
    platform::TextWriter writer;
    EXPECT_TRUE(writer.open(folder.host("err_info.log")));
    EXPECT_EQ(exporter::writeErrorList(job, writer), 1);
    EXPECT_TRUE(writer.close());
    return folder.read("err_info.log");
}

TEST(ErrorListTest, PrintsTwoEntriesByteForByte) {
    ExportJob job;
    EXPECT_EQ(addError(3, 1, "file not found: ", "C:\\scene\\a.tga", "Z:\\out\\images\\a.tga", job),
              1);
    // The missing last text is printed as NO_INFO. The first two numbers, severity and category,
    // appear nowhere in the printed text.
    EXPECT_EQ(
        addError(4, 4, "error saving user profile: ", "C:\\inst/exporter.cfg", std::nullopt, job),
        1);
    // An entry is its heading, two tabbed lines and an empty line, with its index, counted from 0,
    // repeated on the three lines that hold text.
    EXPECT_EQ(printed(job), "   0 >> file not found: \r\n"
                            "   0 >>\tC:\\scene\\a.tga\r\n"
                            "   0 >>\tZ:\\out\\images\\a.tga\r\n"
                            "\r\n"
                            "   1 >> error saving user profile: \r\n"
                            "   1 >>\tC:\\inst/exporter.cfg\r\n"
                            "   1 >>\tNO_INFO\r\n"
                            "\r\n");
}

TEST(ErrorListTest, MissingTextsReadNoInfoAndEntriesKeepTheirNumbers) {
    ExportJob job;
    addError(3, 5, "internal processing error: ", std::nullopt, std::nullopt, job);
    // The same error again is not merged with the first; the count below must be 2.
    addError(3, 5, "internal processing error: ", std::nullopt, std::nullopt, job);
    ASSERT_EQ(job.errorCount(), 2);
    for (const exporter::ErrorEntry &entry : job.errors) {
        EXPECT_EQ(entry.severity, 3);
        EXPECT_EQ(entry.category, 5);
        EXPECT_EQ(entry.detail, "NO_INFO");
        EXPECT_EQ(entry.advice, "NO_INFO");
    }
}

TEST(ErrorListTest, IndexesAreRightAlignedInFourCharacters) {
    ExportJob job;
    // Makes indexes 0 to 123, so there are one, two and three digit numbers to look for.
    for (int i = 0; i < 124; ++i) {
        addError(3, 1, "h: ", "d", "a", job);
    }
    const std::string text = printed(job);
    struct Case {
        const char *label;
        const char *line;
    };
    // The rows sample a different line of the entry each: heading, detail, advice. The padding is
    // part of the search text, so "   7 >>" cannot match entry 17 or 107.
    for (const Case &row :
         {Case{"one digit", "   7 >> h: \r\n"}, Case{"two digits", "  42 >>\td\r\n"},
          Case{"three digits", " 123 >>\ta\r\n"}}) {
        SCOPED_TRACE(row.label);
        EXPECT_NE(text.find(row.line), std::string::npos);
    }
}

TEST(ErrorListTest, FullListDropsFurtherEntries) {
    ExportJob job;
    for (int i = 0; i < exporter::MAX_ERROR_ENTRIES; ++i) {
        // ASSERT ends the test at the first refused entry instead of reporting thousands of them.
        ASSERT_EQ(addError(3, 1, "file not found: ", std::to_string(i), "x", job), 1);
    }
    EXPECT_EQ(addError(3, 1, "file not found: ", "dropped", "x", job), -1);
    EXPECT_EQ(job.errorCount(), 4096);
    const std::string text = printed(job);
    // Index 4095 fills the four characters without padding. The 4095 after the tab is the detail,
    // which the loop set to the entry's own number.
    const std::string lastEntry = "4095 >> file not found: \r\n4095 >>\t4095\r\n4095 >>\tx\r\n\r\n";
    // Guards the subtraction below, which would wrap around on a text shorter than the expected
    // ending.
    ASSERT_GE(text.size(), lastEntry.size());
    EXPECT_EQ(text.substr(text.size() - lastEntry.size()), lastEntry);
    EXPECT_EQ(text.find("dropped"), std::string::npos);
}

// A report that records each error entry it is told of: its detail and whether it was kept.
struct RecordedErrors {
    std::vector<std::pair<std::string, bool>> entries;

    // Static, so that it can be handed over as a plain function pointer; the recorder comes back
    // through context. The detail is stored as a std::string, so the record does not depend on the
    // reported entry living on.
    static void error(void *context, const ZrReportedError *error) {
        static_cast<RecordedErrors *>(context)->entries.emplace_back(error->detail,
                                                                     error->kept != 0);
    }
};

// The report learns of every entry the run makes, also of those the full list drops: it knows
// the true count where err_info.log holds the first 4096.
TEST(ErrorListTest, TheReportIsToldOfEveryEntryKeptOrDropped) {
    RecordedErrors recorded;
    // The values go by position: the recorder is the fourth and its callback the sixth. The
    // callbacks left null are not wanted here.
    const ExportReportServices report{ZR_EXPORT_REPORT_MAGIC,
                                      ZR_EXPORT_REPORT_VERSION,
                                      sizeof(ExportReportServices),
                                      &recorded,
                                      nullptr,
                                      RecordedErrors::error,
                                      nullptr,
                                      nullptr,
                                      0};
    ExportJob job;
    job.run.report = &report;
    // Two past the capacity of 4096, so entries 4096 and 4097 are reported but not kept.
    const int made = exporter::MAX_ERROR_ENTRIES + 2;
    for (int i = 0; i < made; ++i) {
        addError(3, 1, "file not found: ", std::to_string(i), "x", job);
    }
    EXPECT_EQ(job.errorCount(), exporter::MAX_ERROR_ENTRIES);
    ASSERT_EQ(recorded.entries.size(), static_cast<std::size_t>(made));
    // The first and last kept entries, then the first and last dropped ones, which pins the change
    // of the kept flag to exactly index 4096.
    for (const int i :
         {0, exporter::MAX_ERROR_ENTRIES - 1, exporter::MAX_ERROR_ENTRIES, made - 1}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorded.entries[static_cast<std::size_t>(i)],
                  std::make_pair(std::to_string(i), i < exporter::MAX_ERROR_ENTRIES));
    }
}

} // namespace
