#include <gtest/gtest.h>

#include "standin/object_file.h"
#include "tests/standin/object_bytes.h"

namespace {

using namespace standin_test;


std::vector<std::string> referencesIn(const std::string &bytes) {
    // A copy of exactly the given size, so a read past its end shows under the sanitizers.
    const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    return standin::surfaceImageReferences(exact);
}

TEST(ObjectFile, ReadsSurfaceImageReferencesAndSurvivesMalformedFiles) {
    const std::string next = surface("Next", imageSubChunk("TIMG", "Images/next.tga"));
    struct Case {
        const char *label;
        std::string bytes;
        std::vector<std::string> references;
    };
    const Case cases[] = {
        {"image sub-chunks of every surface, other chunks and sub-chunks skipped",
         objectFile(chunk("PNTS", "abcdefgh") +
                    surface("Wood", imageSubChunk("TIMG", "Images/wood.tga") +
                                        subChunk("COLR", "\1\2\3\4") +
                                        imageSubChunk("RIMG", "Images/sky.tga")) +
                    chunk("POLS", "xy") +
                    surface("Odd", imageSubChunk("TALP", "Images/clouds.tga (sequence)"))),
         {"Images/wood.tga", "Images/sky.tga", "Images/clouds.tga (sequence)"}},
        {"IDs compared exactly",
         objectFile(surface("S", imageSubChunk("timg", "a.tga") + imageSubChunk("TIMGX", "b.tga"))),
         {}},
        {"empty input", "", {}},
        {"header cut short", objectFile("").substr(0, 8), {}},
        {"header only", objectFile(""), {}},
        {"wrong header, chunks still read from offset 12",
         "XXXX" + bigEndian(0, 4) + "ABCD" + next,
         {"Images/next.tga"}},
        {"chunks beyond the FORM length are read",
         "FORM" + bigEndian(4, 4) + "ZROB" + next,
         {"Images/next.tga"}},
        {"chunk size beyond the end of the file",
         objectFile(next + "SURF" + bigEndian(1000, 4) + "Cut\0" +
                    imageSubChunk("TIMG", "Images/cut.tga")),
         {"Images/next.tga"}},
        {"chunk header cut short",
         objectFile(next + "SURF" + bigEndian(0, 2)),
         {"Images/next.tga"}},
        {"sub-chunk size beyond its chunk, the next chunk still read",
         objectFile(chunk("SURF", std::string("S\0", 2) + "TIMG" + bigEndian(200, 2) + "a.tga") +
                    next),
         {"Images/next.tga"}},
        {"sub-chunk header cut short",
         objectFile(chunk("SURF", std::string("S\0", 2) + imageSubChunk("TIMG", "Images/kept.tga") +
                                      "TIM") +
                    next),
         {"Images/kept.tga", "Images/next.tga"}},
        {"surface name without a terminator fills the chunk",
         objectFile(chunk("SURF", "NoTerminatorTIMG") + next),
         {"Images/next.tga"}},
        {"reference without a terminator ends with its sub-chunk",
         objectFile(surface("S", subChunk("TIMG", "Images/raw.tga") +
                                     imageSubChunk("RIMG", "Images/b.tga"))),
         {"Images/raw.tga", "Images/b.tga"}},
        {"an empty reference is no image", objectFile(surface("S", imageSubChunk("TIMG", ""))), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(referencesIn(c.bytes), c.references);
    }
}

TEST(ObjectFile, AnUnreadableFileHasNoReferences) {
    EXPECT_TRUE(standin::surfaceImageReferencesOfFile("/nonexistent/box.zob").empty());
}

} // namespace
