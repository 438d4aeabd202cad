/*
 * Checks the progress text of a running export by comparing whole expected lines with what the
 * line builders return for hand-made views. The plain line comes first; the bar line is then built
 * from the same views at several widths, so that the rows show what is given up as the room
 * shrinks. The last test calls the byte and count formatters directly, whose wide and compact
 * forms match the figures seen in the bar lines.
 */
#include <gtest/gtest.h>

#include "standin/cli/console/progress_line.h"

namespace {

using standin::ProgressView;

// The step count 5/16 and the file count 3/12 would fill different bars, so mixing them up shows:
// of 30 cells, 5/16 is 9.375 and fills 9, where 3/12 would fill 7.
const ProgressView VIEW{"Scene File Export", 5, 16, "clouds001.tga", 1500, 250000.0, 3, 12};

TEST(ProgressLine, PlainLineHasTitleCountsAndCaption) {
    EXPECT_EQ(standin::plainProgressLine(VIEW), "Scene File Export [5/16] clouds001.tga");
    // An empty caption must leave no blank at the end of the line; the members left out of the
    // list keep their defaults.
    EXPECT_EQ(standin::plainProgressLine({"Export", 0, 1, "", 0, 0.0}), "Export [0/1]");
}

// The bar keeps the terminal's last column free and the files, bytes and rate whole: the
// caption goes first, then the bar narrows and the title is cut, then the figures take their
// compact form.
TEST(ProgressLine, BarKeepsItsFiguresWholeFromFortyColumnsUp) {
    // 4002 of 4004 steps is 29.98 of 30 cells and must show 29: the fill is cut down, not rounded,
    // so one cell stays open while work remains.
    const ProgressView thousands{"Scene File Export", 4002,        4004, "Images/wood_grain.tga",
                                 56'300'000,          56'300'000., 3998, 4000};
    const ProgressView large{"Scene File Export", 100'004,     100'004, "x.tga",
                             999'999'999,         99'999'999., 100'000, 100'000};
    // With a file total of 0 the count is left out, but the bytes and the rate still show, even
    // though both are 0.
    const ProgressView phasesOnly{
        "Scene File Export", 2, 4, "Exporting Scene File - Processing", 0, 0.0, 0, 0};
    ProgressView tabbed = VIEW;
    // Tab, carriage return and escape each become one question mark, so the caption keeps its
    // length; the printable [K after the escape stays as it is.
    tabbed.caption = "a\tb\rc\033[K.tga";
    struct Case {
        const char *label;
        const ProgressView &view;
        int columns;
        std::string expected;
    };
    // The first view at 80 columns, worked through: 79 are usable, the title with its blank takes
    // 18 and the figures with theirs 31. That leaves 30 for the bar, so 28 cells between the
    // brackets, and 5/16 of 28 is 8.75, which fills 8.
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
        {"thousands, 60: the title is cut between words, the rate's unit is not", thousands, 60,
         "Scene File [#########.] 3998/4000 files, 56.3 MB, 56.3 MB/s"},
        {"thousands, 40: compact figures", thousands, 40,
         "[######.] 3998/4000 files 56.3M 56.3M/s"},
        {"large, 80", large, 80,
         "Scene File Export [##################] 100000/100000 files, 999.9 MB, 99.9 MB/s"},
        {"large, 60", large, 60, "Scene File [#####] 100000/100000 files, 999.9 MB, 99.9 MB/s"},
        {"large, 40: compact figures", large, 40, "[######] 100k/100k files 999.9M 99.9M/s"},
        {"a monitor that counts no files but writes, 80", phasesOnly, 80,
         "Scene File Export [###############...............] 0 B, 0 B/s Exporting Scene"},
        {"a monitor that counts no files but writes, 40", phasesOnly, 40,
         "Scene File Export [####....] 0 B, 0 B/s"},
        {"control characters in a caption move no cursor", tabbed, 120,
         "Scene File Export [#########.....................] 3/12 files, 1.5 kB, 250.0 kB/s "
         "a?b?c?[K.tga"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string line = standin::progressBarLine(c.view, c.columns);
        EXPECT_EQ(line, c.expected);
        // Bytes can stand for columns here because the expected texts are all ASCII.
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

// The scan writes nothing, so its bar shows no bytes or rate. Below 80 columns a title is cut
// between words, never inside one, and so is a caption while the bar runs; the last line, which
// stays on the terminal, shows its caption whole or not at all.
TEST(ProgressLine, TextIsCutBetweenWordsAndTheScanShowsNoBytes) {
    // The false at the end is what hides the figures: bytes and rate are set to non-zero values,
    // so their absence from the expected lines cannot come from zeros.
    const ProgressView scan{"Generating File List",
                            2,
                            4,
                            "Obtaining Image File List - Processing",
                            1500,
                            250000.0,
                            0,
                            0,
                            false};
    ProgressView scanEnd = scan;
    scanEnd.last = true;
    ProgressView exportEnd{"Scene File Export", 16,          16, "Writing Log Files - Processing",
                           56'300'000,          56'300'000., 12, 12};
    exportEnd.last = true;
    ProgressView countsOnly = scan;
    countsOnly.filesDone = 3;
    countsOnly.filesTotal = 12;
    struct Case {
        const char *label;
        const ProgressView &view;
        int columns;
        std::string expected;
    };
    // The scan's title, its blank and the full bar take 53 columns. At 64 columns, 63 are usable,
    // and a blank plus "Obtaining" fills them exactly; at 60 only 6 are left, too few for that
    // word. At 82 the dash would still fit, but no word would follow it, so it goes too.
    const Case cases[] = {
        {"the scan, 120", scan, 120,
         "Generating File List [###############...............] Obtaining Image File List - "
         "Processing"},
        {"the scan, 80: the caption's last words go", scan, 80,
         "Generating File List [###############...............] Obtaining Image File List"},
        {"the scan, 82: a dash left at the end goes with the word after it", scan, 82,
         "Generating File List [###############...............] Obtaining Image File List"},
        {"the scan, 64: no word is cut", scan, 64,
         "Generating File List [###############...............] Obtaining"},
        {"the scan, 60: a caption with no room for its first word is left out", scan, 60,
         "Generating File List [###############...............]"},
        {"the scan, 25: the bar narrows and the title keeps its first words", scan, 25,
         "Generating File [###...]"},
        {"the scan, 20: the title keeps its first word", scan, 20, "Generating [###...]"},
        {"the scan, 15: no word of the title fits, the bar takes the room", scan, 15,
         "[######......]"},
        {"the scan's last line, 120: the caption fits whole", scanEnd, 120,
         "Generating File List [###############...............] Obtaining Image File List - "
         "Processing"},
        {"the scan's last line, 80: a caption that does not fit is left out", scanEnd, 80,
         "Generating File List [###############...............]"},
        {"the export's last line, 100: a caption that does not fit is left out", exportEnd, 100,
         "Scene File Export [##############################] 12/12 files, 56.3 MB, 56.3 MB/s"},
        {"the export's last line, 120: the caption fits whole", exportEnd, 120,
         "Scene File Export [##############################] 12/12 files, 56.3 MB, 56.3 MB/s "
         "Writing Log Files - Processing"},
        {"a monitor that writes nothing but counts files shows the count alone", countsOnly, 60,
         "Generating File List [############.............] 3/12 files"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::string line = standin::progressBarLine(c.view, c.columns);
        EXPECT_EQ(line, c.expected);
        EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns));
    }
}

TEST(ProgressLine, FiguresStayWithinTheirWidthsAndAreNeverRoundedUp) {
    struct Case {
        double bytes;
        const char *wide;
        const char *compact;
    };
    // Rounding 999'960 to one decimal would give 1000.0 kB, so the digits are cut instead. The
    // wide form stops at TB, while the compact one goes on to P and E. 1e30 comes out as 18e18 in
    // both forms, a ceiling just below 2 to the power of 64.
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
    // Counts stay whole up to 99'999, then go to thousands, then to millions with one decimal,
    // which is dropped from ten million on. Even the largest 32-bit value then needs just five
    // characters.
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
