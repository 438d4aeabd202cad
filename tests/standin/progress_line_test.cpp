/*
 * Compares progress text character by character with what a user should see: the plain line, the
 * bar at several terminal widths, and the number formats used in its figures. The views are fixed
 * data passed straight to the formatting functions, so no terminal is involved. The bar is filled
 * by steps, while the figures beside it show files, bytes and rate.
 */
#include <gtest/gtest.h>

#include "standin/progress_line.h"

namespace {

using standin::ProgressView;

// Step 5 of 16, 1500 bytes at 250000 per second, file 3 of 12. The two ratios differ, so a bar
// filled by files would show: 30 cells hold 9 marks by steps (9.375 rounded down) but would hold 7
// by files.
const ProgressView VIEW{"Scene File Export", 5, 16, "clouds001.tga", 1500, 250000.0, 3, 12};

TEST(ProgressLine, PlainLineHasTitleCountsAndCaption) {
    EXPECT_EQ(standin::plainProgressLine(VIEW), "Scene File Export [5/16] clouds001.tga");
    // An empty caption must leave no space after the bracket.
    EXPECT_EQ(standin::plainProgressLine({"Export", 0, 1, "", 0, 0.0}), "Export [0/1]");
}

// The bar keeps the terminal's last column free and the files, bytes and rate whole: the
// caption goes first, then the bar narrows and the title is cut, then the figures take their
// compact form.
TEST(ProgressLine, BarKeepsItsFiguresWholeFromFortyColumnsUp) {
    // At 4002 of 4004 steps, 30 cells give 29.98, which is cut to 29: the bar must not look
    // finished early.
    const ProgressView thousands{"Scene File Export", 4002,        4004, "Images/wood_grain.tga",
                                 56'300'000,          56'300'000., 3998, 4000};
    const ProgressView large{"Scene File Export", 100'004,     100'004, "x.tga",
                             999'999'999,         99'999'999., 100'000, 100'000};
    // A file total of 0 drops the files figure altogether instead of showing 0/0.
    const ProgressView listing{
        "Generating File List", 2, 4, "Obtaining Image File List - Processing", 0, 0.0, 0, 0};
    // The tab, carriage return and escape each become one question mark, so the text keeps its
    // length and the width sums stay right.
    ProgressView tabbed = VIEW;
    tabbed.caption = "a\tb\rc\033[K.tga";
    struct Case {
        const char *label;
        // A reference, so the views have to be declared before the table and outlive it.
        const ProgressView &view;
        int columns;
        std::string expected;
    };
    const Case cases[] = {
        {"few files, 120", VIEW, 120,
         "Scene File Export [#########.....................] 3/12 files, 1.5 kB, 250.0 kB/s "
         "clouds001.tga"},
        {"few files, 80: the caption goes first", VIEW, 80,
         "Scene File Export [########....................] 3/12 files, 1.5 kB, 250.0 kB/s"},
        {"few files, 60: the bar narrows", VIEW, 60,
         "Scene File Export [##......] 3/12 files, 1.5 kB, 250.0 kB/s"},
        {"few files, 40: the title goes", VIEW, 40, "[#.....] 3/12 files, 1.5 kB, 250.0 kB/s"},
        {"thousands, 120", thousands, 120,
         "Scene File Export [#############################.] 3998/4000 files, 56.3 MB, "
         "56.3 MB/s Images/wood_grain.tga"},
        {"thousands, 80", thousands, 80,
         "Scene File Export [######################.] 3998/4000 files, 56.3 MB, 56.3 MB/s"},
        {"thousands, 60: the title is cut, the rate's unit is not", thousands, 60,
         "Scene File Expo [####.] 3998/4000 files, 56.3 MB, 56.3 MB/s"},
        {"thousands, 40: compact figures", thousands, 40,
         "[######.] 3998/4000 files 56.3M 56.3M/s"},
        {"large, 80", large, 80,
         "Scene File Export [##################] 100000/100000 files, 999.9 MB, 99.9 MB/s"},
        {"large, 60", large, 60, "Scene File [#####] 100000/100000 files, 999.9 MB, 99.9 MB/s"},
        {"large, 40: compact figures", large, 40, "[######] 100k/100k files 999.9M 99.9M/s"},
        {"listing counts no files, 80", listing, 80,
         "Generating File List [###############...............] 0 B, 0 B/s Obtaining Imag"},
        {"listing counts no files, 40", listing, 40, "Generating File List [##...] 0 B, 0 B/s"},
        {"control characters in a caption move no cursor", tabbed, 120,
         "Scene File Export [#########.....................] 3/12 files, 1.5 kB, 250.0 kB/s "
         "a?b?c?[K.tga"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string line = standin::progressBarLine(c.view, c.columns);
        EXPECT_EQ(line, c.expected);
        // Strictly less, to keep the last column free: the 80-column line of the first view has 79
        // characters. Bytes equal columns here because the texts are plain ASCII.
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

TEST(ProgressLine, FiguresStayWithinTheirWidthsAndAreNeverRoundedUp) {
    struct Case {
        double bytes;
        const char *wide;
        const char *compact;
    };
    // Digits are cut, not rounded: 999960 would round to 1000.0 kB but must read 999.9 kB. The
    // wide form stops at TB, so 4e15 reads 4000.0 TB, while the compact form goes on to 4.0P.
    // Beyond that the value is capped: 1e30 shows as 1.8e19 in both forms.
    const Case bytes[] = {
        {0, "0 B", "0B"},
        {999, "999 B", "999B"},
        {1500, "1.5 kB", "1.5k"},
        {999'960, "999.9 kB", "999.9k"},
        {12.3e6, "12.3 MB", "12.3M"},
        {999'999'999, "999.9 MB", "999.9M"},
        {4e15, "4000.0 TB", "4.0P"},
        {1e30, "18000000.0 TB", "18.0E"},
    };
    for (const auto &c : bytes) {
        SCOPED_TRACE(c.wide);
        EXPECT_EQ(standin::byteCount(c.bytes), c.wide);
        EXPECT_EQ(standin::compactByteCount(c.bytes), c.compact);
    }
    // Counts stay whole up to 99999, then switch to thousands. Millions keep one decimal below ten
    // million and none from there on, so 9999999 gives 9.9M and 10000000 gives 10M.
    const std::pair<std::int32_t, const char *> counts[] = {
        {0, "0"},
        {99'999, "99999"},
        {100'000, "100k"},
        {999'999, "999k"},
        {1'299'999, "1.2M"},
        {9'999'999, "9.9M"},
        {10'000'000, "10M"},
        {2'147'483'647, "2147M"},
    };
    for (const auto &[count, expected] : counts) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(standin::compactCount(count), expected);
    }
}

} // namespace
