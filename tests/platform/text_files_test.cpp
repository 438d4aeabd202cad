/*
 * Exercises the platform's text reader, text writer and binary file on real files. Reading tests
 * put exact bytes in the folder, open them by host path and drain the reader through a helper;
 * writing tests go the other way and compare the raw bytes on disk. Newline handling is the main
 * subject: text is written with CR LF and read with either ending, while the binary file passes
 * bytes through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

class TextFilesTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

// The flag tells a last line without a newline from one that has it; the defaulted comparison
// covers both members, so whole vectors can be compared.
struct Line {
    std::string text;
    bool endedWithNewline;
    bool operator==(const Line &) const = default;
};

std::vector<Line> readAllLines(const std::string &hostPath) {
    platform::TextReader reader;
    EXPECT_TRUE(reader.open(hostPath));
    std::vector<Line> lines;
    Line line;
    while (reader.readLine(line.text, line.endedWithNewline))
        lines.push_back(line);
    // readLine returns false at the end and on an error alike; failed() tells the two apart.
    EXPECT_FALSE(reader.failed());
    return lines;
}

TEST_F(TextFilesTest, EveryNewlineIsWrittenAsCrLf) {
    platform::TextWriter writer;
    ASSERT_TRUE(writer.open(folder.host("out.txt")));
    EXPECT_TRUE(writer.write("first\nsecond"));
    // The second line is split over two writes: it must come out as "second half", with nothing
    // added where the calls meet.
    EXPECT_TRUE(writer.write(" half\n\nlast\n"));
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(folder.read("out.txt"), "first\r\nsecond half\r\n\r\nlast\r\n");
}

TEST_F(TextFilesTest, CrLfAndLfFilesReadAsTheSameLines) {
    const std::string longLine(2000, 'x');
    const std::vector<Line> expected = {
        {"LoadObject Objects\\ball.zrob", true},
        {"", true},
        {"lone\rcr", true},
        {longLine, true},
        {"no newline at end", false},
    };
    // The two files differ only in their line endings. The CR inside "lone\rcr" has no LF after
    // it, so it stays part of the text in both.
    const std::pair<const char *, std::string> files[] = {
        {"crlf",
         "LoadObject Objects\\ball.zrob\r\n\r\nlone\rcr\r\n" + longLine + "\r\nno newline at end"},
        {"lf", "LoadObject Objects\\ball.zrob\n\nlone\rcr\n" + longLine + "\nno newline at end"},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        EXPECT_EQ(readAllLines(folder.host(name)), expected);
    }
}

TEST_F(TextFilesTest, LastLineWithNewlineLeavesNoEmptyLineBehind) {
    folder.write("one", "only\r\n");
    // A final newline ends its line and starts no new one, so this file has one line and an empty
    // file has none.
    EXPECT_EQ(readAllLines(folder.host("one")), (std::vector<Line>{{"only", true}}));
    folder.write("empty", "");
    EXPECT_TRUE(readAllLines(folder.host("empty")).empty());
}

std::vector<std::string> readAllPieces(const std::string &hostPath, std::size_t maxLength) {
    platform::TextReader reader;
    EXPECT_TRUE(reader.open(hostPath));
    std::vector<std::string> pieces;
    std::string piece;
    while (reader.readPiece(piece, maxLength)) {
        // The limit counts the newline too.
        EXPECT_LE(piece.size(), maxLength);
        pieces.push_back(piece);
    }
    EXPECT_FALSE(reader.failed());
    return pieces;
}

// Pieces are what a fixed buffer of maxLength characters would hold: a newline, CR LF or LF,
// is one '\n' that ends its piece and counts in its length.
TEST_F(TextFilesTest, PiecesCutLongLinesAndEndAtTheNewline) {
    // The limit is 4. "abc" and its newline fit in one piece, but "abcd" fills it, so its newline
    // follows alone as "\n". In "ab\r\r\n" only the second CR belongs to the newline, which gives
    // a, b, CR and '\n': exactly 4.
    const struct {
        const char *label;
        std::string bytes;
        std::vector<std::string> pieces;
    } cases[] = {
        {"short lines", "ab\r\ncd\nef", {"ab\n", "cd\n", "ef"}},
        {"empty lines", "\r\n\n", {"\n", "\n"}},
        {"line of the length with its newline", "abc\r\nd", {"abc\n", "d"}},
        {"line one longer", "abcd\r\n", {"abcd", "\n"}},
        {"long line", "abcdefghij\n", {"abcd", "efgh", "ij\n"}},
        {"lone CR is a character", "a\rbcd\r\n", {"a\rbc", "d\n"}},
        {"CR at the end of the file", "abc\r", {"abc\r"}},
        {"CR before CR LF", "ab\r\r\n", {"ab\r\n"}},
        {"empty file", "", {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        folder.write("pieces", row.bytes);
        EXPECT_EQ(readAllPieces(folder.host("pieces"), 4), row.pieces);
    }
}

TEST_F(TextFilesTest, MissingFileOrFolderDoesNotOpen) {
    platform::TextReader reader;
    EXPECT_FALSE(reader.open(folder.host("missing.txt")));
    EXPECT_FALSE(reader.open(platform::toHostPath(folder.native().string())));
    EXPECT_FALSE(reader.isOpen());

    platform::TextWriter writer;
    EXPECT_FALSE(writer.open(folder.host("no-such-folder\\out.txt")));
    // After a failed open, write and close must report failure too.
    EXPECT_FALSE(writer.write("text"));
    EXPECT_FALSE(writer.close());
}

TEST_F(TextFilesTest, BinaryFileRoundTripsBytesAndSeeks) {
    // The length is given because the bytes hold NULs, at which a plain literal would stop after
    // "FORM".
    const std::string bytes("FORM\0\0\0\x04ZROB\r\n", 14);
    platform::BinaryFile out;
    ASSERT_TRUE(out.open(folder.host("obj.zrob"), platform::BinaryFile::Mode::Write));
    EXPECT_TRUE(out.write(bytes.data(), bytes.size()));
    EXPECT_EQ(out.tell(), bytes.size());
    EXPECT_TRUE(out.close());
    EXPECT_EQ(folder.read("obj.zrob"), bytes);

    platform::BinaryFile in;
    ASSERT_TRUE(in.open(folder.host("obj.zrob"), platform::BinaryFile::Mode::Read));
    // Offset 8 is just past the 04 byte, which leaves 14 - 8 = 6 bytes; the read asks for 16 and
    // must report 6, with CR LF still two bytes.
    ASSERT_TRUE(in.seek(8));
    char buffer[16] = {};
    EXPECT_EQ(in.read(buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, 6), "ZROB\r\n");
    EXPECT_TRUE(in.close());
}

} // namespace
