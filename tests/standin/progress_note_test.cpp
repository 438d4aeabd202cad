// What a file's plain progress line adds, from the report's call for the file alone.
#include <gtest/gtest.h>

#include <cerrno>

#include "host/zr_report.h"
#include "standin/cli/export/export_report.h"

namespace {

// The rules have an order. A missing file is reported as missing and no more, even if it was also
// renamed, while a rename and a failed write share one pair of brackets, the new name first. A
// file written under its own name, a null object and a log add nothing.
TEST(ProgressNote, AFileLineTellsAMissingRenamedOrUnwrittenFile) {
    struct Case {
        const char *label;
        std::int32_t kind;
        std::int32_t outcome;
        std::int32_t renamed;
        // Null for the null object, whose note must still come out empty.
        const char *destination;
        std::int32_t step;
        // Either an errno value, for which the note is expected to carry the wording Linux gives
        // it, or one of the report's own codes. Without a cause the note stops at "not written".
        std::int32_t cause;
        const char *note;
    };
    const Case cases[] = {
        {"written", ZR_REPORT_IMAGE, ZR_REPORT_WRITTEN, ZR_REPORT_NOT_RENAMED,
         "Z:\\out\\images\\wood.tga", ZR_REPORT_STEP_NONE, ZR_REPORT_NO_CAUSE, ""},
        {"missing", ZR_REPORT_IMAGE, ZR_REPORT_NOT_FOUND, ZR_REPORT_NOT_RENAMED,
         "Z:\\out\\images\\wood.tga", ZR_REPORT_STEP_NONE, ZR_REPORT_NO_CAUSE, " (missing)"},
        {"renamed for a clash", ZR_REPORT_IMAGE, ZR_REPORT_WRITTEN, ZR_REPORT_NAME_CLASH,
         "Z:\\out\\images\\1_wood.tga", ZR_REPORT_STEP_NONE, ZR_REPORT_NO_CAUSE,
         " (as 1_wood.tga)"},
        {"renamed by the destination plan, left as it was", ZR_REPORT_IMAGE, ZR_REPORT_UNCHANGED,
         ZR_REPORT_DESTINATION_PLAN, "Z:\\out\\images\\2_wood.tga", ZR_REPORT_STEP_NONE,
         ZR_REPORT_NO_CAUSE, " (as 2_wood.tga)"},
        {"missing and renamed", ZR_REPORT_IMAGE, ZR_REPORT_NOT_FOUND, ZR_REPORT_NAME_CLASH,
         "Z:\\out\\images\\1_wood.tga", ZR_REPORT_STEP_NONE, ZR_REPORT_NO_CAUSE, " (missing)"},
        {"a null object", ZR_REPORT_OBJECT, ZR_REPORT_NULL_OBJECT, ZR_REPORT_NOT_RENAMED, nullptr,
         ZR_REPORT_STEP_NONE, ZR_REPORT_NO_CAUSE, ""},
        {"a folder in the way", ZR_REPORT_IMAGE, ZR_REPORT_NOT_WRITTEN, ZR_REPORT_NOT_RENAMED,
         "Z:\\out\\images\\metal.tga", ZR_REPORT_STEP_LAND, EISDIR,
         " (not written: Is a directory)"},
        {"a full disk, renamed", ZR_REPORT_IMAGE, ZR_REPORT_NOT_WRITTEN, ZR_REPORT_NAME_CLASH,
         "Z:\\out\\images\\1_metal.tga", ZR_REPORT_STEP_WRITE, ENOSPC,
         " (as 1_metal.tga, not written: No space left on device)"},
        {"a source that changed", ZR_REPORT_IMAGE, ZR_REPORT_NOT_WRITTEN, ZR_REPORT_NOT_RENAMED,
         "Z:\\out\\images\\metal.tga", ZR_REPORT_STEP_READ, ZR_REPORT_SOURCE_CHANGED,
         " (not written: source changed)"},
        {"never written: no folder to write to", ZR_REPORT_IMAGE, ZR_REPORT_NOT_WRITTEN,
         ZR_REPORT_NOT_RENAMED, "\\metal.tga", ZR_REPORT_STEP_NONE, ZR_REPORT_NO_CAUSE,
         " (not written)"},
        {"a log of the run's own: the line waiting is its phase's", ZR_REPORT_LOG,
         ZR_REPORT_NOT_WRITTEN, ZR_REPORT_NOT_RENAMED, "Z:\\out\\logs\\mod_hist.log",
         ZR_REPORT_STEP_WRITE, ENOSPC, ""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // Zeroed anew for each row, so members not set below are zero or null and nothing carries
        // over from the row before.
        ZrReportedFile file{};
        file.kind = row.kind;
        file.outcome = row.outcome;
        file.renamed = row.renamed;
        file.step = row.step;
        file.cause = row.cause;
        // The reference and the source name wood.tga in every row, so a note that says 1_metal.tga
        // can only have taken that name from the destination, after its last backslash.
        file.reference = "images/wood.tga";
        file.source = "Z:\\content\\images\\wood.tga";
        file.destination = row.destination;
        EXPECT_EQ(zrhost::progressNote(file), row.note);
    }
}

} // namespace
