/*
 * Builds object files in memory with the helpers of object_bytes.h, whole or damaged at a chosen
 * place, and checks two readings of them: the image references found in surfaces, and the parts
 * the bytes divide into. The expected results fix how far damage reaches. A size that runs past
 * the file ends the reading, while one that runs past its surface ends that surface only, and
 * reading goes on at the next chunk.
 */
#include <gtest/gtest.h>

#include "standin/scene/object_file.h"
#include "tests/standin/object_bytes.h"

namespace {

using namespace standin_test;

std::vector<std::string> referencesIn(const std::string &bytes) {
    // A copy of exactly the given size, so a read past its end shows under the sanitizers.
    const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    return standin::surfaceImageReferences(exact);
}

TEST(ObjectFile, ReadsSurfaceImageReferencesAndSurvivesMalformedFiles) {
    // An intact surface put before or after the damage, so its reference shows whether reading got
    // that far. Its data is 28 bytes: the name with zero and pad takes 6, the sub-chunk header 6,
    // and the 15 characters of the reference with their zero 16.
    const std::string next = surface("Next", imageSubChunk("TIMG", "Images/next.tga"));
    struct Case {
        const char *label;
        std::string bytes;
        std::vector<std::string> references;
    };
    // The header's words and length do not affect the result: the reading starts at offset 12 and
    // is bounded by the bytes really there. Sizes are taken as they stand, with no pad after an
    // odd one: the surface with the oversized sub-chunk holds 13 bytes, and the next chunk is
    // found directly behind it.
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

// The parts of a reading, by ID and size, checking that they tile the bytes they came from.
std::string partsOf(const std::string &bytes) {
    // The parts of the reading point into this vector, so it has to outlive them.
    const std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    const standin::ObjectReading reading = standin::readObject(exact);
    std::string parts;
    // The 12 header bytes, FORM with its size and ZROB, belong to no part. A shorter file counts
    // as header entirely, so its unread tail must be empty.
    std::size_t covered = exact.size() < 12 ? exact.size() : 12;
    for (const standin::ObjectChunk &chunk : reading.chunks) {
        // Addresses are compared, not contents, so a part must be a view of the input at the right
        // offset. The 8 skips the chunk's ID and its 32-bit size.
        EXPECT_EQ(chunk.data.data(), exact.data() + covered + 8) << "a chunk follows the last";
        covered += 8 + chunk.data.size();
        parts += std::string(chunk.id) + " " + std::to_string(chunk.data.size());
        if (chunk.id != "SURF") {
            parts += "; ";
            continue;
        }
        // The name's length includes its zero and pad, so Wood counts as 6 and the first sub-chunk
        // starts right behind it.
        std::size_t inSurface = chunk.surfaceName.size();
        parts += " name " + std::to_string(inSurface);
        for (const standin::ObjectSubChunk &sub : chunk.subChunks) {
            // A sub-chunk's header is 6 bytes, a four-letter ID and a 16-bit size.
            EXPECT_EQ(sub.data.data(), chunk.data.data() + inSurface + 6);
            inSurface += 6 + sub.data.size();
            parts += ", " + std::string(sub.id) + " " + std::to_string(sub.data.size());
        }
        // What no sub-chunk could claim has to start exactly where the last one ended; together
        // with the size check this leaves no gap or overlap in the surface.
        EXPECT_EQ(chunk.unreadTail.data(), chunk.data.data() + inSurface);
        EXPECT_EQ(inSurface + chunk.unreadTail.size(), chunk.data.size()) << "the surface is tiled";
        parts += ", unread " + std::to_string(chunk.unreadTail.size()) + "; ";
    }
    // The file's own tail is checked by size: header, chunks and tail must add up to the whole
    // input.
    EXPECT_EQ(covered + reading.unreadTail.size(), exact.size()) << "the file is tiled";
    return parts + "unread " + std::to_string(reading.unreadTail.size());
}

TEST(ObjectFile, ReadsTheFileInPartsAsTheHostDoes) {
    const std::string next = surface("Next", imageSubChunk("TIMG", "Images/next.tga"));
    struct Case {
        const char *label;
        std::string bytes;
        std::string parts;
    };
    // The unread counts include the header of the piece given up. In the chunk that claims 1000
    // bytes, 8 bytes of header and the 3 letters of Cut make 11, as the appended literal ends at
    // its zero. In the surface of 19 bytes, the name takes 2 and the empty COLR 6, which leaves 4
    // + 2 + 5 = 11 for the TIMG that claims 200.
    const Case cases[] = {
        {"chunks, a surface's name and sub-chunks",
         objectFile(chunk("PNTS", "abcdefgh") +
                    surface("Wood", imageSubChunk("TIMG", "a.tga") + subChunk("COLR", "\1\2\3\4"))),
         "PNTS 8; SURF 28 name 6, TIMG 6, COLR 4, unread 0; unread 0"},
        {"shorter than the header: no parts", objectFile("").substr(0, 8), "unread 0"},
        {"header only", objectFile(""), "unread 0"},
        {"chunk running past the end of the file: not read",
         objectFile(next + "SURF" + bigEndian(1000, 4) + "Cut\0"),
         "SURF 28 name 6, TIMG 16, unread 0; unread 11"},
        {"piece too short for a chunk header", objectFile(next + "PNTS" + bigEndian(0, 2)),
         "SURF 28 name 6, TIMG 16, unread 0; unread 6"},
        {"sub-chunk running past its surface: it and all after it unread, the next chunk read",
         objectFile(chunk("SURF", std::string("S\0", 2) + subChunk("COLR", "") + "TIMG" +
                                      bigEndian(200, 2) + "a.tga") +
                    next),
         "SURF 19 name 2, COLR 0, unread 11; SURF 28 name 6, TIMG 16, unread 0; unread 0"},
        {"tail too short for a sub-chunk header",
         objectFile(chunk("SURF", std::string("S\0", 2) + subChunk("COLR", "ab") + "TIM")),
         "SURF 13 name 2, COLR 2, unread 3; unread 0"},
        {"name without a terminator fills the surface",
         objectFile(chunk("SURF", "NoTerminatorTIMG") + next),
         "SURF 16 name 16, unread 0; SURF 28 name 6, TIMG 16, unread 0; unread 0"},
        {"name without room for its pad byte fills the surface",
         objectFile(chunk("SURF", std::string("Skin\0", 5))), "SURF 5 name 5, unread 0; unread 0"},
        {"empty surface", objectFile(chunk("SURF", "")), "SURF 0 name 0, unread 0; unread 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(partsOf(c.bytes), c.parts);
    }
}

TEST(ObjectFile, AnUnreadableFileHasNoReferences) {
    // A file that cannot be opened gives an empty list, the same answer as an object without
    // images, so a caller cannot tell the two apart by it.
    EXPECT_TRUE(standin::surfaceImageReferencesOfFile("/nonexistent/box.zob").empty());
}

} // namespace
