/*
 * Sets down, table by table, how a scene line is split, how its keyword is classified and how a
 * reference is cut at a sequence or clip suffix. The same line is read in two ways: the export
 * takes a keyword by its leading letters and an argument that stops at the suffix, while the host
 * wants the whole keyword and takes all the text behind it. A change to one reading should leave
 * the other's columns alone.
 */
#include "scenegrammar/scene_grammar.h"

#include <gtest/gtest.h>

namespace {

using scenegrammar::LineKind;

TEST(SceneGrammar, ALineIsCutAtItsSuffixThenTakenApartAtBlanks) {
    const struct {
        const char *label;
        const char *line;
        const char *keyword;
        // Starts after exactly one blank and stops at the suffix, so a second blank after the
        // keyword stays in the argument.
        const char *argument;
        // Includes its own leading blank, which is what tells a suffix from text: "c.tga(clip)"
        // has none. What follows the suffix, like the 7 in the sequence row, is found only in tail
        // and hostArgument.
        const char *suffix;
        // All that follows the keyword, blanks and suffix included. It stays empty when the suffix
        // comes before any keyword.
        const char *tail;
        // The tail without its leading blanks: " Images/c.tga (sequence) 7" becomes "Images/c.tga
        // (sequence) 7".
        const char *hostArgument;
    } cases[] = {
        {"an empty line", "", "", "", "", "", ""},
        {"blanks only", "   ", "", "", "", "", ""},
        {"a keyword alone", "LoadObject", "LoadObject", "", "", "", ""},
        {"a keyword and one blank", "LoadObject ", "LoadObject", "", "", " ", ""},
        {"an object", "LoadObject Objects/car.dat", "LoadObject", "Objects/car.dat", "",
         " Objects/car.dat", "Objects/car.dat"},
        {"leading blanks, and two blanks: the argument begins with one",
         "  LoadObject  Objects/car.dat", "LoadObject", " Objects/car.dat", "", "  Objects/car.dat",
         "Objects/car.dat"},
        {"a sequence, text after it", "BGImage Images/c.tga (sequence) 7", "BGImage",
         "Images/c.tga", " (sequence)", " Images/c.tga (sequence) 7", "Images/c.tga (sequence) 7"},
        {"a clip", "TextureImage Clips/i.avi (clip)", "TextureImage", "Clips/i.avi", " (clip)",
         " Clips/i.avi (clip)", "Clips/i.avi (clip)"},
        {"a sequence after a clip is the one cut at", "BGImage c.tga (clip) (sequence)", "BGImage",
         "c.tga (clip)", " (sequence)", " c.tga (clip) (sequence)", "c.tga (clip) (sequence)"},
        {"the first sequence suffix of two", "BGImage a (sequence) b (sequence)", "BGImage", "a",
         " (sequence)", " a (sequence) b (sequence)", "a (sequence) b (sequence)"},
        {"a suffix right after the keyword leaves no argument", "BGImage (sequence)", "BGImage", "",
         " (sequence)", " (sequence)", "(sequence)"},
        {"a suffix among the leading blanks leaves no keyword", "  (clip) x", "", "", " (clip)", "",
         ""},
        {"a suffix without its blank is text", "BGImage c.tga(clip)", "BGImage", "c.tga(clip)", "",
         " c.tga(clip)", "c.tga(clip)"},
        {"only blanks separate", "BGImage\tsky.tga", "BGImage\tsky.tga", "", "", "", ""},
        {"a plug-in", "Plugin ImageFilter 1 Blur", "Plugin", "ImageFilter 1 Blur", "",
         " ImageFilter 1 Blur", "ImageFilter 1 Blur"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const scenegrammar::SceneLine line = scenegrammar::parseSceneLine(row.line);
        EXPECT_EQ(line.keyword, row.keyword);
        EXPECT_EQ(line.argument, row.argument);
        EXPECT_EQ(line.suffix, row.suffix);
        EXPECT_EQ(line.tail, row.tail);
        EXPECT_EQ(scenegrammar::hostArgument(line), row.hostArgument);
    }
}

TEST(SceneGrammar, TheExportTakesAKeywordByItsLeadingLettersTheHostByTheWholeWord) {
    const struct {
        const char *keyword;
        // A case-sensitive match on the beginning, so "LoadObjectLayer" is still an object here
        // but nothing to the host. NullObject and FrameRange are known to the host alone, and
        // Plugin to the export alone.
        LineKind exportKind;
        LineKind hostKind;
    } cases[] = {
        {"LoadObject", LineKind::Object, LineKind::Object},
        {"LoadObjectLayer", LineKind::Object, LineKind::Other},
        {"loadobject", LineKind::Other, LineKind::Other},
        {"LoadObjec", LineKind::Other, LineKind::Other},
        {"BGImage", LineKind::Image, LineKind::Image},
        {"BGImageX", LineKind::Image, LineKind::Other},
        {"TextureImage", LineKind::Image, LineKind::Image},
        {"TextureImages", LineKind::Image, LineKind::Other},
        {"NullObject", LineKind::Other, LineKind::NullObject},
        {"FrameRange", LineKind::Other, LineKind::FrameRange},
        {"Plugin", LineKind::Plugin, LineKind::Other},
        {"PluginLoadObject", LineKind::Plugin, LineKind::Other},
        {"", LineKind::Other, LineKind::Other},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.keyword);
        EXPECT_EQ(scenegrammar::exportKindOf(row.keyword), row.exportKind);
        EXPECT_EQ(scenegrammar::hostKindOf(row.keyword), row.hostKind);
    }
}

TEST(SceneGrammar, AReferenceIsCutAtItsFirstSequenceSuffixElseItsFirstClipSuffix) {
    const struct {
        const char *label;
        const char *text;
        const char *before;
        const char *suffix;
        const char *after;
    } cases[] = {
        {"none", "Images/sky.tga", "Images/sky.tga", "", ""},
        {"a sequence", "a.tga (sequence)", "a.tga", " (sequence)", ""},
        {"a clip and what follows", "i.avi (clip) 2", "i.avi", " (clip)", " 2"},
        {"a sequence after a clip", "i (clip) (sequence)", "i (clip)", " (sequence)", ""},
        {"a clip after a sequence", "i (sequence) (clip)", "i", " (sequence)", " (clip)"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const scenegrammar::SuffixCut cut = scenegrammar::cutAtSuffix(row.text);
        // In these rows the three pieces joined give back the input. A sequence suffix wins
        // wherever it stands: "i (clip) (sequence)" is cut at the second suffix, and the clip
        // suffix stays in the text before it.
        EXPECT_EQ(cut.text, row.before);
        EXPECT_EQ(cut.suffix, row.suffix);
        EXPECT_EQ(cut.after, row.after);
    }
}

} // namespace
