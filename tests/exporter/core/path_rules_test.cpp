#include "exporter/core/path_rules.h"

#include <string>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"

namespace exporter {
namespace {

// The folders contain forward slashes, while the expected paths have backslashes only, so the
// tables also show that the folder part is converted.
ExportJob jobWithFolders() {
    ExportJob job;
    job.paths.contentDir = "C:/content";
    job.paths.objectsRelDir = "objects/proj";
    job.paths.imagesRelDir = "images/proj";
    job.paths.objectsDestDir = "C:\\export/objects/proj";
    job.paths.imagesDestDir = "C:\\export/images/proj";
    return job;
}

// Read as the host reads it: two texts that name one path give one source.
TEST(ResolveSourcePath, DrivePathsStandAndOthersJoinTheContentFolder) {
    struct Case {
        const char *label;
        FileKind kind;
        std::string path;
        std::string expected;
        const char *contentDir = nullptr; // the job's, C:/content, when none
    };
    const Case cases[] = {
        {"drive path", FileKind::Image, "C:\\maps\\sky.tga", "C:\\maps\\sky.tga"},
        {"drive path, forward slashes", FileKind::Object, "d:/maps/sky.tga", "d:\\maps\\sky.tga"},
        {"relative", FileKind::Image, "Images/sky.tga", "C:\\content\\Images\\sky.tga"},
        {"leading slash", FileKind::Image, "/Images/sky.tga", "C:\\content\\Images\\sky.tga"},
        {"leading backslash", FileKind::Object, "\\Objects\\a.zrob",
         "C:\\content\\Objects\\a.zrob"},
        {"two leading backslashes lose one", FileKind::Image, "\\\\server\\maps\\sky.tga",
         "C:\\content\\server\\maps\\sky.tga"},
        {"a run of separators is one", FileKind::Image, "Images//\\sky.tga",
         "C:\\content\\Images\\sky.tga"},
        {"a run in a drive path", FileKind::Object, "d://maps\\\\sky.tga", "d:\\maps\\sky.tga"},
        {"a . folder is no folder", FileKind::Image, "./Images/./sky.tga",
         "C:\\content\\Images\\sky.tga"},
        {"a . that ends the path stays", FileKind::Image, "Images/.", "C:\\content\\Images\\."},
        {"a folder named with dots stays", FileKind::Image, "Images/.../sky.tga",
         "C:\\content\\Images\\...\\sky.tga"},
        {".. stays", FileKind::Image, "Images/../sky.tga", "C:\\content\\Images\\..\\sky.tga"},
        {"trailing separators are one", FileKind::Image, "Images//", "C:\\content\\Images\\"},
        {"a content folder with a run", FileKind::Image, "Images/sky.tga",
         "C:\\content\\Images\\sky.tga", "C://content/"},
        {"a network content folder keeps its two backslashes", FileKind::Image, "Images/sky.tga",
         "\\\\server\\share\\Images\\sky.tga", "\\\\server\\share"},
        {"colon later in the path", FileKind::Image, "ab:c.tga", "C:\\content\\ab:c.tga"},
        {"empty", FileKind::Object, "", "C:\\content\\"},
        {"another kind", static_cast<FileKind>(7), "C:\\maps\\sky.tga", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ExportJob job = jobWithFolders();
        if (c.contentDir != nullptr) {
            job.paths.contentDir = c.contentDir;
        }
        EXPECT_EQ(resolveSourcePath(c.kind, c.path, job.paths), c.expected);
    }
}

TEST(DestinationName, LastComponentWithOptionalCounter) {
    struct Case {
        const char *label;
        std::string path;
        std::int32_t counter;
        std::string expected;
    };
    // Counter 0 means no prefix. Any other counter here is put in front with an underscore, even
    // when the path ends in a separator and the name is empty, which gives 1_ alone. A bare drive
    // has no name either.
    const Case cases[] = {
        {"double extension", "C:\\a\\b\\archive.tar.gz", 0, "archive.tar.gz"},
        {"no extension, counter 3", "noext", 3, "3_noext"},
        {"trailing separator", "C:\\a\\b\\", 0, ""},
        {"trailing separator, counter 1", "Images/", 1, "1_"},
        {"forward slashes, counter 2", "d:/maps/Sky.TGA", 2, "2_Sky.TGA"},
        {"counter above 9", "sky.tga", 12, "12_sky.tga"},
        {"drive only", "C:", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(destinationName(c.path, c.counter), c.expected);
    }
}

TEST(DestinationPath, FolderOfKindAndForm) {
    struct Case {
        const char *label;
        FileKind kind;
        PathForm form;
        std::string fileName;
        std::string expected;
    };
    // The name loses one leading separator at most, so of two one remains after the joining
    // separator. A kind or form outside the enumeration gives an empty text.
    const Case cases[] = {
        {"image, relative", FileKind::Image, PathForm::Relative, "sky.tga",
         "images\\proj\\sky.tga"},
        {"image, absolute", FileKind::Image, PathForm::Absolute, "sky.tga",
         "C:\\export\\images\\proj\\sky.tga"},
        {"object, relative", FileKind::Object, PathForm::Relative, "a.zrob",
         "objects\\proj\\a.zrob"},
        {"object, absolute", FileKind::Object, PathForm::Absolute, "a.zrob",
         "C:\\export\\objects\\proj\\a.zrob"},
        {"leading separator dropped once", FileKind::Image, PathForm::Relative, "\\\\sky.tga",
         "images\\proj\\\\sky.tga"},
        {"another kind", static_cast<FileKind>(7), PathForm::Relative, "sky.tga", ""},
        {"another form", FileKind::Image, static_cast<PathForm>(7), "sky.tga", ""},
    };
    const ExportJob job = jobWithFolders();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(destinationPath(c.kind, c.form, c.fileName, job.paths), c.expected);
    }
}

TEST(TextHelpers, LowerCaseOnlyAToZAndTurnSlashes) {
    struct Case {
        const char *label;
        std::string text;
        std::string lower;
    };
    // The characters @ and [ lie directly before A and after Z, and the backquote and { directly
    // around a to z, so a range wrong by one would change this text.
    const Case cases[] = {
        {"letters", "Images\\SKY.tga", "images\\sky.tga"},
        {"neighbours of A and Z stay", "@AZ[`az{", "@az[`az{"},
        {"bytes above 127 stay", "\xC0\xC9Wood\xE9", "\xC0\xC9wood\xE9"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(toLowerAscii(c.text), c.lower);
    }
    // In Latin-1 these two bytes are the capital and small form of one letter. They must stay
    // different, or two distinct file names would share a key.
    EXPECT_NE(toLowerAscii("\xC0.tga"), toLowerAscii("\xE0.tga"));
    // Each slash is turned by itself and runs are not merged: two at the end become two
    // backslashes.
    EXPECT_EQ(toBackslashes("a/b\\c//"), "a\\b\\c\\\\");
    EXPECT_EQ(toBackslashes(""), "");
}

} // namespace
} // namespace exporter
