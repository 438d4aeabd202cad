/*
 * Checks the helpers that compare an exported scene with its original. One test asks whether an
 * exported line is a permitted rewrite of an original one, another what a line makes the host
 * load, and the last how two lists of lines are matched up. The tests do not build on each other:
 * the alignment is given plain equality of short strings as its comparison, not the rewrite rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/verify/line_alignment.h"
#include "standin/verify/scene_lines.h"

namespace {

TEST(SceneLines, AnExportedLineIsTheRewriteOfItsOriginalReferenceAside) {
    struct Case {
        const char *label;
        std::string exported;
        std::string original;
        bool rewrite;
    };
    // For an image line the closing suffix must survive and text after it must go: "(sequence) 7"
    // becomes "(sequence)". For an object line the suffix itself goes, but just the last one: "a
    // (clip) (sequence)" leaves "a (clip)", where the inner one belongs to the name. The folder
    // and slashes of a reference may differ in a rewrite, the keyword may not.
    const Case cases[] = {
        {"an unchanged line", "Plugin ImageFilter 1 Blur", "Plugin ImageFilter 1 Blur", true},
        {"a changed Plugin line", "Plugin ImageFilter 1 Blux", "Plugin ImageFilter 1 Blur", false},
        {"a line of blanks is written empty", "", "   ", true},
        {"an empty line for a line with text", "", "NullObject Pivot", false},
        {"a relocated still", "BGImage images\\sky.tga", "BGImage Images/sky.tga", true},
        {"a still left as it was", "BGImage Images/sky.tga", "BGImage Images/sky.tga", true},
        {"another image keyword", "BGImage images\\sky.tga", "TextureImage Images/sky.tga", false},
        {"a keyword that begins with an image keyword", "BGImageX images\\sky.tga",
         "BGImageX Images/sky.tga", true},
        {"leading blanks go with the relocation", "BGImage images\\sky.tga",
         "  BGImage Images/sky.tga", true},
        {"a sequence keeps its suffix, text after it goes", "TextureImage images\\c.tga (sequence)",
         "TextureImage Images/c.tga (sequence) 7", true},
        {"a sequence loses its suffix", "TextureImage images\\c.tga",
         "TextureImage Images/c.tga (sequence)", false},
        {"a clip turned into a sequence", "TextureImage images\\i.avi (sequence)",
         "TextureImage Clips/i.avi (clip)", false},
        {"a still turned into a clip", "BGImage images\\i.avi (clip)", "BGImage Clips/i.avi",
         false},
        {"text after the suffix kept", "BGImage images\\i.avi (clip) 7", "BGImage i.avi (clip) 7",
         false},
        {"a suffix and nothing else", "BGImage (clip)", "BGImage x.avi (clip)", false},
        {"a sequence whose name holds a clip suffix", "BGImage images\\c.tga (clip) (sequence)",
         "BGImage Images/c.tga (clip) (sequence)", true},
        {"a clip suffix the original's name did not hold",
         "BGImage images\\c.tga (clip) (sequence)", "BGImage Images/c.tga (sequence)", false},
        {"a sequence suffix before the kept one", "BGImage images\\c (sequence) (sequence)",
         "BGImage Images/c.tga (clip) (sequence)", false},
        {"a relocated object", "LoadObject objects\\a.zrob", "LoadObject Objects/a.zrob", true},
        {"an object's suffix is dropped", "LoadObjectLayer objects\\a.zrob",
         "LoadObjectLayer Objects/a.zrob (clip) 1", true},
        {"an object keeping a suffix", "LoadObject objects\\a.zrob (clip)",
         "LoadObject Objects/a.zrob (clip)", false},
        {"an object whose name holds a clip suffix", "LoadObject objects\\a (clip)",
         "LoadObject Objects/a (clip) (sequence)", true},
        {"an object without its reference", "LoadObject ", "LoadObject Objects/a.zrob", false},
        {"a keyword alone stays", "LoadObject x", "LoadObject", false},
        {"a keyword that is not recognised stays", "loadobject objects\\a.zrob",
         "loadobject Objects/a.zrob", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(standin::isRewriteOf(c.exported, c.original), c.rewrite);
    }
}

// The host loads a line by its exact keyword, which is the first word after any leading blanks,
// as the rewrite finds it.
TEST(SceneLines, TheHostLoadsALineByItsExactKeywordAfterAnyLeadingBlanks) {
    using Kind = standin::LineLoad::Kind;
    struct Case {
        const char *label;
        const char *line;
        Kind kind;
        const char *reference;
    };
    // The keyword must match whole: BGImageX loads nothing here, although the test above accepts a
    // relocated reference after it. Extra blanks before the reference are skipped, a suffix stays
    // part of the reference, and a line that loads nothing gives an empty one.
    const Case cases[] = {
        {"an image", "BGImage images/sky.tga", Kind::Image, "images/sky.tga"},
        {"an image after leading blanks", "   BGImage images/sky.tga", Kind::Image,
         "images/sky.tga"},
        {"a texture with its suffix", "TextureImage c.tga (sequence)", Kind::Image,
         "c.tga (sequence)"},
        {"an object after blanks, two blanks before its reference", " LoadObject  o.zrob",
         Kind::Object, "o.zrob"},
        {"a keyword that only begins with one", "BGImageX images/sky.tga", Kind::Nothing, ""},
        {"a keyword in lower case", "  loadobject o.zrob", Kind::Nothing, ""},
        {"a keyword without a reference", "  BGImage   ", Kind::Nothing, ""},
        {"blanks only", "   ", Kind::Nothing, ""},
        {"a null object", "NullObject Pivot", Kind::Nothing, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const standin::LineLoad load = standin::loadOf(c.line);
        EXPECT_EQ(load.kind, c.kind);
        EXPECT_EQ(load.reference, c.reference);
    }
}

TEST(SceneLines, LinesAreLinedUpSoOneDifferenceIsOneStep) {
    struct Case {
        const char *label;
        std::vector<std::string> exported;
        std::vector<std::string> original;
        std::string steps; // per step: = corresponds, ~ changed, + exported only, - original only
    };
    // Where a stretch differs, its lines are paired from the front and the surplus follows:
    // between "a" and "d", "x" is set against "b" as changed and "c" is left as original only,
    // which gives =~-=. Without the pairing, one changed line would read as a drop and an
    // addition.
    const Case cases[] = {
        {"equal", {"a", "b", "c"}, {"a", "b", "c"}, "==="},
        {"one dropped", {"a", "c", "d"}, {"a", "b", "c", "d"}, "=-=="},
        {"one added", {"a", "x", "b"}, {"a", "b"}, "=+="},
        {"one changed", {"a", "x", "c"}, {"a", "b", "c"}, "=~="},
        {"a change and a drop in one stretch", {"a", "x", "d"}, {"a", "b", "c", "d"}, "=~-="},
        {"two apart", {"x", "b", "c", "y"}, {"a", "b", "c", "d"}, "~==~"},
        {"both empty", {}, {}, ""},
        {"nothing exported", {}, {"a", "b"}, "--"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string steps;
        // The next index expected on each side. Checking each step against these counters shows
        // that both lists are walked in order, with no line skipped or used twice.
        std::size_t e = 0;
        std::size_t o = 0;
        // The aligner gets just the two sizes and a comparison by index, exported side first, so
        // it never sees the lines themselves.
        for (const auto &line : standin::alignLines(
                 c.exported.size(), c.original.size(),
                 [&](std::size_t i, std::size_t j) { return c.exported[i] == c.original[j]; })) {
            // A pair has both indices whether its lines match or not; corresponds alone tells the
            // two cases apart.
            if (line.exported && line.original) {
                EXPECT_EQ(*line.exported, e++);
                EXPECT_EQ(*line.original, o++);
                steps += line.corresponds ? '=' : '~';
            } else if (line.exported) {
                EXPECT_EQ(*line.exported, e++);
                steps += '+';
            } else {
                // Without an exported index the step must carry an original one, as a step stands
                // for at least one line.
                EXPECT_EQ(*line.original, o++);
                steps += '-';
            }
        }
        EXPECT_EQ(steps, c.steps);
        // Catches lines left over at the end of either list, which the index checks inside the
        // loop cannot notice.
        EXPECT_EQ(e, c.exported.size());
        EXPECT_EQ(o, c.original.size());
    }
}

} // namespace
