#include <gtest/gtest.h>

#include "standin/progress_line.h"

namespace {

using standin::ProgressView;

const ProgressView VIEW{"Scene File Export", 3, 12, "clouds001.tga", 1500, 250000.0};

TEST(ProgressLine, PlainLineHasTitleCountsAndCaption) {
    EXPECT_EQ(standin::plainProgressLine(VIEW), "Scene File Export [3/12] clouds001.tga");
    EXPECT_EQ(standin::plainProgressLine({"Export", 0, 1, "", 0, 0.0}), "Export [0/1]");
}

// The bar keeps the terminal's last column free: the caption goes first, then the bar narrows,
// then the line is cut.
TEST(ProgressLine, BarIsClampedToTheTerminalWidth) {
    struct Case {
        const char *label;
        int columns;
        std::string expected;
    };
    const Case cases[] = {
        {"wide", 120,
         "Scene File Export [#######.......................] 3/12 files, 1.5 kB, 250.0 kB/s "
         "clouds001.tga"},
        {"caption cut", 90,
         "Scene File Export [#######.......................] 3/12 files, 1.5 kB, 250.0 kB/s "
         "clouds0"},
        {"bar narrowed", 70,
         "Scene File Export [####..............] 3/12 files, 1.5 kB, 250.0 kB/s"},
        {"line cut", 40, "Scene File Export [#....] 3/12 files, 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string line = standin::progressBarLine(VIEW, c.columns);
        EXPECT_EQ(line, c.expected);
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

TEST(ProgressLine, ByteCountsUseDecimalUnits) {
    EXPECT_EQ(standin::byteCount(999), "999 B");
    EXPECT_EQ(standin::byteCount(1500), "1.5 kB");
    EXPECT_EQ(standin::byteCount(12.3e6), "12.3 MB");
    EXPECT_EQ(standin::byteCount(4e15), "4000.0 TB");
}

} // namespace
