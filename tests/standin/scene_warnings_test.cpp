/*
 * Feeds tables of short texts to the edit distance and the scene line check and compares the
 * results exactly. The distance table fixes what counts as one edit. The warning table builds on
 * it, since the expected suggestions appear up to two edits from a keyword or suffix and stop at
 * three. Each row runs under a trace of its own, so a failure names the row that caused it.
 */
#include <gtest/gtest.h>

#include "standin/scene/scene_warnings.h"

namespace {

TEST(SceneWarnings, EditDistanceCountsASwapAsOneEdit) {
    struct Case {
        const char *a;
        const char *b;
        std::size_t expected;
    };
    // The last row fixes which distance is meant. Swapping "ca" to "ac" and then putting a "b"
    // between the two letters would be 2 edits, but the expected 3 shows that a swapped pair is
    // not edited again. "LodObjet" lacks an "a" and a "c", hence 2, and "loadobject" differs in
    // two capitals, hence 2 as well.
    const Case cases[] = {
        {"LoadObject", "LoadObject", 0},
        {"LoadObjekt", "LoadObject", 1},
        {"LaodObject", "LoadObject", 1},
        {"LodObjet", "LoadObject", 2},
        {"loadobject", "LoadObject", 2},
        {"", "clip", 4},
        {"ca", "abc", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Both orders are checked because the distance must be symmetric, while the table holds
        // each pair once.
        EXPECT_EQ(standin::editDistance(c.a, c.b), c.expected);
        EXPECT_EQ(standin::editDistance(c.b, c.a), c.expected);
    }
}

// An empty expectation means the line passes without a word.
TEST(SceneWarnings, EachLikelyMistakeIsNamedAndEverythingElsePasses) {
    struct Case {
        const char *label;
        const char *line;
        const char *expected;
    };
    // Rows sit on both sides of each limit. "LdObjekt" needs two insertions and one replacement,
    // so at three edits it passes, as "bgimage" does with three letters in the wrong case.
    // "LoadObjects" is one edit from a keyword, yet the message for a run-on keyword must win. The
    // suffix is cut off before the file name is judged, so "a.tga  (sequence)" leaves "a.tga "
    // with one blank. " (copy)" is three edits from " (clip)" and passes.
    const Case cases[] = {
        {"a known keyword", "LoadObject Objects/a.zob", ""},
        {"a misspelt keyword", "LoadObjekt foo.zrob",
         "LoadObjekt is no keyword; did you mean LoadObject?"},
        {"two letters swapped", "TextrueImage a.tga",
         "TextrueImage is no keyword; did you mean TextureImage?"},
        {"case counts", "loadobject a.zob", "loadobject is no keyword; did you mean LoadObject?"},
        {"case counts past two letters", "bgimage a.tga", ""},
        {"a keyword without argument", "FrameRnage",
         "FrameRnage is no keyword; did you mean FrameRange?"},
        {"three edits away", "LdObjekt x", ""},
        {"an unrelated line", "AmbientColor 1 1 1", ""},
        {"a keyword run on, rewritten by the export", "LoadObjects x",
         "LoadObjects is no keyword but begins with LoadObject: the export rewrites the line, "
         "the host ignores it"},
        {"a keyword run on, ignored by both", "NullObjects Pivot",
         "NullObjects is no keyword but begins with NullObject: the host ignores the line"},
        {"a sequence suffix", "TextureImage Images/a.tga (sequence)", ""},
        {"a clip suffix", "BGImage Clips/a.avi (clip)", ""},
        {"a misspelt sequence suffix", "TextureImage Images/a.tga (sequense)",
         "\" (sequense)\" is read as part of the file name; did you mean \" (sequence)\"?"},
        {"a suffix without its blank", "BGImage Clips/a.avi(clip)",
         "\"(clip)\" is read as part of the file name; did you mean \" (clip)\"?"},
        {"a misspelt clip suffix", "BGImage Clips/a.avi (clips)",
         "\" (clips)\" is read as part of the file name; did you mean \" (clip)\"?"},
        {"a file name in parentheses far from both", "BGImage Images/a (copy 2).tga", ""},
        {"a parenthesised end far from both", "BGImage Images/a (copy)", ""},
        {"a suffix on a line that names no image", "NullObject Pivot (clips)", ""},
        {"an empty line", "", ""},
        {"a blank ending an object's file name", "LoadObject objects/box.zrob ",
         "the file name \"box.zrob \" ends with a blank, which is part of the name"},
        {"a blank between a file name and its suffix", "TextureImage Images/a.tga  (sequence)",
         "the file name \"a.tga \" ends with a blank, which is part of the name"},
        {"a blank beginning a file name", "BGImage Images/ sky.tga",
         "the file name \" sky.tga\" begins with a blank, which is part of the name"},
        {"a blank beginning a file name after a backslash", "LoadObject Objects\\ box.zrob",
         "the file name \" box.zrob\" begins with a blank, which is part of the name"},
        {"a blank ending a folder name", "BGImage Images /sky.tga",
         "the folder name \"Images \" ends with a blank, which is part of the name"},
        {"a tab ending a clip's file name", "BGImage Clips/a.avi\t (clip)",
         "the file name \"a.avi\t\" ends with a blank, which is part of the name"},
        {"two blanks after the keyword", "LoadObject  objects/box.zrob",
         "LoadObject is followed by more than one blank: the export reads the path as "
         "\" objects/box.zrob\""},
        {"blanks inside names", "BGImage My Images/blue sky.tga", ""},
        {"a blank after the suffix, cut off with it", "BGImage Clips/a.avi (clip) ", ""},
        {"blanks around a null object's name", "NullObject  Pivot ", ""},
        {"blanks ending a line that names no file", "Plugin X 1 Y ", ""},
        {"a path that ends in a separator", "BGImage Images/", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A line without a warning yields no value, which becomes the empty text here, so passing
        // and warned rows share one exact comparison.
        EXPECT_EQ(standin::sceneLineWarning(c.line).value_or(""), c.expected);
    }
}

} // namespace
