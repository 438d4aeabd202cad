// What a file's step line adds to its caption, from the plan's entry alone.
#include <gtest/gtest.h>

#include "exporter/core/file_set.h"
#include "standin/cli/progress_notes.h"

namespace {

using exporter::FileStatus;
using exporter::RenameReason;

TEST(ProgressNotes, AStepLineTellsAMissingOrRenamedFile) {
    struct Case {
        const char *label;
        FileStatus status;
        RenameReason renamed;
        std::int32_t exportNumber;
        bool isNullObject;
        const char *note;
    };
    // A missing file's note wins over a rename: NotFound with NameClash and number 1 expects "
    // (missing)" alone, with nothing about 1_wood.tga. Both rename reasons give the same text, the
    // export number and an underscore before the file name, so number 2 turns wood.tga into
    // 2_wood.tga. A located file and a null object add nothing at all.
    const Case cases[] = {
        {"located", FileStatus::Located, RenameReason::None, 0, false, ""},
        {"missing", FileStatus::NotFound, RenameReason::None, 0, false, " (missing)"},
        {"renamed for a clash", FileStatus::Image, RenameReason::NameClash, 1, false,
         " (as 1_wood.tga)"},
        {"renamed by the destination plan", FileStatus::Image, RenameReason::DestinationPlan, 2,
         false, " (as 2_wood.tga)"},
        {"missing and renamed", FileStatus::NotFound, RenameReason::NameClash, 1, false,
         " (missing)"},
        {"a null object", FileStatus::NullObject, RenameReason::None, 0, true, ""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        exporter::FileNode node;
        // The name is the same in every row, so a note differs only through the four fields set
        // from the row.
        node.fileName = "wood.tga";
        node.status = row.status;
        node.renamed = row.renamed;
        node.exportNumber = row.exportNumber;
        node.isNullObject = row.isNullObject;
        EXPECT_EQ(zrhost::stepNote(node), row.note);
    }
}

} // namespace
