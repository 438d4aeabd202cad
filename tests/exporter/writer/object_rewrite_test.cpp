#include "exporter/writer/object_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/writer/chunk_file.h"
#include "platform/platform.h"
#include "standin/scene/object_file.h"
#include "standin/verify/object_compare.h"
#include "tests/exporter/writer/object_builder.h"
#include "tests/exporter/writer/object_layout.h"
#include "tests/support/scoped_system_call_fault.h"

namespace {

using namespace std::string_literals;
using object_builder::chunk;
using object_builder::objectFile;
using object_builder::subChunk;
using object_builder::surface;
using object_builder::terminated;

// The s suffix keeps the leading zero byte, at which a plain C string would end. The 12 data bytes
// and the 8-byte header make 20, the number used in the FORM lengths further down.
const std::string POINTS = chunk("PNTS", "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b"s);
// Three data bytes and no pad, since chunk() adds none: the chunk takes 11 bytes and whatever
// follows it starts at an odd distance. A reader that rounds chunk sizes up to even would lose its
// place here.
const std::string ODD_CHUNK = chunk("TAGS", "abc");
// At 70003 data bytes this does not fit a 64 KiB buffer, so it has to be copied in more than one
// piece. The different ending shows up a last piece that is lost, repeated or cut.
const std::string BIG_CHUNK = chunk("BULK", std::string(70000, '\x5a') + "end");
const std::string COLOUR = subChunk("COLR", "\x01\x02\x03\x04\x05\x06"s);

// One source file with the whole destination expected for it. An empty unrelocated list is a check
// too: the rewrite must then add no entry at all.
struct RewriteCase {
    const char *label;
    std::string source;
    std::string expected;
    std::vector<std::string> unrelocated; // details of the entries the rewrite adds
};

class ObjectRewriteTest : public ObjectFolder {
protected:
    void SetUp() override {
        ObjectFolder::SetUp();
        // Relative references are resolved against this folder, so Images/wood.tga becomes the
        // wood.tga entry below. None of these C: paths is created by the tests; the references are
        // matched by their text against the set.
        job.paths.contentDir = "C:\\content";
        // This folder goes in front of a relocated file name, with its slash turned round: sky.tga
        // becomes images\proj\sky.tga.
        job.paths.imagesRelDir = "images/proj";
        job.paths.imagesDestDir = "C:\\export/images/proj";
        // Two sources share a file name that differs only in case. The second carries export
        // number 1 and is therefore referred to as 1_Sky.tga, while number 0 leaves a name as it
        // is.
        imageSet = object_builder::imageSetOf({
            {"C:\\maps\\sky.tga", "sky.tga", 0},
            {"C:\\other\\Sky.tga", "Sky.tga", 1},
            {"C:\\content\\Images\\wood.tga", "wood.tga", 0},
        });
    }

    // Lists the folder by name, so a temporary file left by a rewrite is noticed whatever it is
    // called. A set also makes the comparison independent of the order in which the directory is
    // read.
    std::set<std::string> filesInFolder() const {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(native_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // The names stay the same on every call, so an out.zob from an earlier call is still there and
    // has to be replaced. The failed-read tests rely on this to see whether the earlier object
    // survives.
    exporter::RewriteResult rewrite(const std::string &source) {
        writeFile("in.zob", source);
        return exporter::rewriteObjectFile(hostPath("in.zob"), hostPath("out.zob"), imageSet, job);
    }

    // Every entry is a "reference not relocated: " entry for in.zob; their details in order.
    std::vector<std::string> unrelocatedReferences() const {
        // The expectations in the loop do not stop it, so the full list of details is returned
        // even when another field of an entry is wrong.
        std::vector<std::string> details;
        for (const exporter::ErrorEntry &entry : job.errors) {
            EXPECT_EQ(entry.severity, 3);
            EXPECT_EQ(entry.category, 6);
            EXPECT_EQ(entry.heading, "reference not relocated: ");
            EXPECT_EQ(entry.advice, hostPath("in.zob"));
            details.push_back(entry.detail);
        }
        return details;
    }

    // The stand-in host reads the destination as it reads the source: the same chunks, surface
    // names and sub-chunks, the image references aside.
    std::string differenceAsTheHostReads() const {
        // Opened by native path, while the rewrite is given the host path of the same file.
        const auto exported = standin::RegularFile::open((native_ / "out.zob").string());
        const auto original = standin::RegularFile::open((native_ / "in.zob").string());
        if (!exported || !original) {
            // A text and not an empty one, because the callers take empty to mean equal; a file
            // that cannot be opened must not pass as a match.
            return "cannot be opened";
        }
        return standin::compareObjectFiles(*exported, *original).difference.value_or("");
    }

    // The rewrite into memory gives what the rewrite into the file gave, the same references
    // among it.
    void expectTheSameInMemory(const std::string &written) {
        // Has to run after rewrite() and before the next case: it reads the in.zob still in the
        // folder and compares with the entries that the rewrite into the file left in job.errors.
        std::vector<std::string> unrelocated;
        std::string bytes;
        EXPECT_EQ(exporter::rewriteObjectIntoMemory(hostPath("in.zob"), imageSet, job, unrelocated,
                                                    bytes),
                  exporter::RewriteResult::Written);
        EXPECT_EQ(bytes, written);
        // Collected after the rewrite into memory. If that rewrite added entries to the job as
        // well as filling its own list, the two lists would no longer agree.
        std::vector<std::string> entered;
        for (const exporter::ErrorEntry &entry : job.errors) {
            entered.push_back(entry.detail);
        }
        // The list from memory keeps the slashes of the source and the entries have backslashes,
        // so C:/maps/lost.tga is turned into C:\maps\lost.tga before the two are compared.
        for (std::string &reference : unrelocated) {
            std::replace(reference.begin(), reference.end(), '/', '\\');
        }
        EXPECT_EQ(unrelocated, entered);
    }

    // Besides the exact bytes: the header is the rewrite's own, and the chunks are as consistent
    // as the source's, no more, no less.
    void expectRewrites(const std::vector<RewriteCase> &cases) {
        for (const RewriteCase &c : cases) {
            SCOPED_TRACE(c.label);
            // The job lives as long as the test, so without this the entries of earlier cases
            // would be counted against this one.
            job.errors.clear();
            // A failure here leaves the helper and skips the remaining cases, since the checks
            // below would read a destination that this case did not write.
            ASSERT_EQ(rewrite(c.source), exporter::RewriteResult::Written);
            const std::string written = readFile("out.zob");
            EXPECT_EQ(written, c.expected);
            EXPECT_EQ(object_layout::formProblem(written), "");
            // Compared with the source's own problem and not with the empty text, because the
            // damaged cases must stay damaged in the same way: a surface named Skin without a zero
            // gives "unterminated surface name" on both sides.
            EXPECT_EQ(object_layout::chunkProblem(written), object_layout::chunkProblem(c.source));
            EXPECT_EQ(differenceAsTheHostReads(), "");
            EXPECT_EQ(unrelocatedReferences(), c.unrelocated);
            expectTheSameInMemory(written);
        }
    }

    // Supplies the paths for relocating and receives the entries. Tests may change its paths
    // between rewrites, as the one on long references does.
    exporter::ExportJob job;
    exporter::FileSet imageSet;
};

std::vector<RewriteCase> wellFormedCases() {
    // The reference has 15 characters and takes 16 bytes with its zero; the relocated one has 19
    // and takes 20. The sub-chunk, surface and FORM sizes therefore grow by 4 each, and the
    // expected files, built by the same helpers, carry the new sizes.
    const std::string withSky = surface("Skin", {subChunk("TIMG", terminated("C:/maps/sky.tga"))});
    const std::string skyRelocated =
        surface("Skin", {subChunk("TIMG", terminated("images\\proj\\sky.tga"))});
    // The pairs show how a reference is chosen. A plain one needs an entry: lost.tga has none,
    // stays and is reported. The clip intro.avi has no entry either, yet it is relocated by its
    // file name and not reported. Matching ignores case, so C:/Other/SKY.tga finds the second
    // entry and takes that entry's spelling, 1_Sky.tga. The 300-byte BULK sub-chunk pushes a
    // reference out of the first read, once in the last surface and once with a chunk after it.
    return {
        {"no SURF chunks: copied as they are",
         objectFile({POINTS, ODD_CHUNK}),
         objectFile({POINTS, ODD_CHUNK}),
         {}},
        {"chunk larger than the copy buffer",
         objectFile({BIG_CHUNK, withSky}),
         objectFile({BIG_CHUNK, skyRelocated}),
         {}},
        {"12-byte file: header alone", objectFile({}), objectFile({}), {}},
        {"last surface longer than its first read, ending the file: relocated",
         objectFile({POINTS, surface("Skin", {subChunk("BULK", std::string(300, 'b')),
                                              subChunk("TIMG", terminated("C:/maps/sky.tga"))})}),
         objectFile(
             {POINTS, surface("Skin", {subChunk("BULK", std::string(300, 'b')),
                                       subChunk("TIMG", terminated("images\\proj\\sky.tga"))})}),
         {}},
        {"surface longer than its first read, a chunk after it: relocated",
         objectFile({surface("Skin", {subChunk("BULK", std::string(300, 'b')),
                                      subChunk("TIMG", terminated("C:/maps/sky.tga"))}),
                     POINTS}),
         objectFile({surface("Skin", {subChunk("BULK", std::string(300, 'b')),
                                      subChunk("TIMG", terminated("images\\proj\\sky.tga"))}),
                     POINTS}),
         {}},
        {"TIMG beside another sub-chunk: only TIMG changes",
         objectFile({surface("Skin", {COLOUR, subChunk("TIMG", terminated("C:/maps/sky.tga"))})}),
         objectFile(
             {surface("Skin", {COLOUR, subChunk("TIMG", terminated("images\\proj\\sky.tga"))})}),
         {}},
        {"sequence, then a plain reference looked up in the image set",
         objectFile({surface("Skin", {subChunk("TIMG", terminated("C:/maps/sky.tga (sequence)")),
                                      subChunk("RIMG", terminated("Images/wood.tga"))})}),
         objectFile(
             {surface("Skin", {subChunk("TIMG", terminated("images\\proj\\sky.tga (sequence)")),
                               subChunk("RIMG", terminated("images\\proj\\wood.tga"))})}),
         {}},
        {"both suffixes: a sequence",
         objectFile({surface("Skin",
                             {subChunk("TIMG", terminated("C:/maps/sky.tga (sequence) (clip)"))})}),
         objectFile(
             {surface("Skin", {subChunk("TIMG", terminated("images\\proj\\sky.tga (sequence)"))})}),
         {}},
        {"text after a suffix goes with it",
         objectFile(
             {surface("Skin", {subChunk("TALP", terminated("D:/clips/intro.avi (clip) take 2"))})}),
         objectFile(
             {surface("Skin", {subChunk("TALP", terminated("images\\proj\\intro.avi (clip)"))})}),
         {}},
        {"second clip of one file name: its numbered entry",
         objectFile({surface("Skin", {subChunk("TIMG", terminated("C:/other/Sky.tga (clip)"))})}),
         objectFile(
             {surface("Skin", {subChunk("TIMG", terminated("images\\proj\\1_Sky.tga (clip)"))})}),
         {}},
        {"second source of one file name: its numbered entry",
         objectFile({surface("Skin", {subChunk("TIMG", terminated("C:/Other/SKY.tga"))})}),
         objectFile({surface("Skin", {subChunk("TIMG", terminated("images\\proj\\1_Sky.tga"))})}),
         {}},
        {"image IDs are case-sensitive: timg is copied",
         objectFile({surface("Skin", {subChunk("timg", terminated("C:/maps/sky.tga"))})}),
         objectFile({surface("Skin", {subChunk("timg", terminated("C:/maps/sky.tga"))})}),
         {}},
        {"name-only surfaces, even and odd name lengths",
         objectFile({surface("Skin", {}), surface("Sky", {})}),
         objectFile({surface("Skin", {}), surface("Sky", {})}),
         {}},
        {"plain reference without an entry keeps its sub-chunk",
         objectFile({surface("Skin", {subChunk("TIMG", terminated("C:/maps/lost.tga")),
                                      subChunk("RIMG", terminated("C:/maps/sky.tga"))})}),
         objectFile({surface("Skin", {subChunk("TIMG", terminated("C:/maps/lost.tga")),
                                      subChunk("RIMG", terminated("images\\proj\\sky.tga"))})}),
         {"C:\\maps\\lost.tga"}},
        {"empty reference: kept as it stands, unreported",
         objectFile({surface("Skin", {subChunk("TIMG", "\0old\0"s), COLOUR})}),
         objectFile({surface("Skin", {subChunk("TIMG", "\0old\0"s), COLOUR})}),
         {}},
        {"empty sub-chunk, then a reference: relocated, nothing dropped",
         objectFile({surface("Skin", {subChunk("COLR", ""),
                                      subChunk("TIMG", terminated("C:/maps/sky.tga"))}),
                     POINTS}),
         objectFile({surface("Skin", {subChunk("COLR", ""),
                                      subChunk("TIMG", terminated("images\\proj\\sky.tga"))}),
                     POINTS}),
         {}},
        {"empty image sub-chunk: kept, the next reference relocated",
         objectFile({surface(
             "Skin", {subChunk("TALP", ""), subChunk("RIMG", terminated("C:/maps/sky.tga"))})}),
         objectFile({surface("Skin", {subChunk("TALP", ""),
                                      subChunk("RIMG", terminated("images\\proj\\sky.tga"))})}),
         {}},
    };
}

// The host reads a reference up to its zero; the bytes after it (and after its pad byte) stay
// behind the new reference, whose own pad is made for its own length.
std::vector<RewriteCase> bytesAfterReferenceCases() {
    // The pad depends on each side's own length. C:/Other/SKY.tga has 16 characters, so zero and
    // pad make 18 bytes, while images\proj\1_Sky.tga has 21 and needs only its zero, 22. With
    // wood.tga it is the reverse: 15 characters need no pad and the new 20 do. A byte after the
    // zero counts as a pad only if it is zero itself, so the T is kept as data behind a new pad.
    return {
        {"bytes after the terminator, no pad on either side",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/sky.tga\0XYZ\0"s), COLOUR})}),
         objectFile({surface("Skin", {subChunk("TIMG", "images\\proj\\sky.tga\0XYZ\0"s), COLOUR})}),
         {}},
        {"bytes after the pad byte, a pad on both sides",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/sky.tga (sequence)\0\0tail"s)})}),
         objectFile(
             {surface("Skin", {subChunk("TIMG", "images\\proj\\sky.tga (sequence)\0\0tail"s)})}),
         {}},
        {"a pad byte only on the source's side",
         objectFile({surface("Skin", {subChunk("RIMG", "C:/Other/SKY.tga\0\0ab"s)})}),
         objectFile({surface("Skin", {subChunk("RIMG", "images\\proj\\1_Sky.tga\0ab"s)})}),
         {}},
        {"a pad byte only on the new side",
         objectFile({surface("Skin", {subChunk("RIMG", "Images/wood.tga\0ab"s)})}),
         objectFile({surface("Skin", {subChunk("RIMG", "images\\proj\\wood.tga\0\0ab"s)})}),
         {}},
        {"a byte other than zero where the pad would stand is kept",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/sky.tga (sequence)\0T"s)})}),
         objectFile(
             {surface("Skin", {subChunk("TIMG", "images\\proj\\sky.tga (sequence)\0\0T"s)})}),
         {}},
        {"zeros after the pad byte are kept",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/sky.tga\0\0\0\0"s)})}),
         objectFile({surface("Skin", {subChunk("TIMG", "images\\proj\\sky.tga\0\0\0\0"s)})}),
         {}},
        {"a reference not relocated keeps its whole sub-chunk",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/lost.tga\0\0rest"s)})}),
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/lost.tga\0\0rest"s)})}),
         {"C:\\maps\\lost.tga"}},
    };
}

// What the host does not read stays as it stands, so the destination reads as the source.
std::vector<RewriteCase> malformedCases() {
    // With its zero this name makes 256 bytes and needs no pad. The 254-byte name below makes 255
    // and does, so the two put the end of the name on either side of the first read.
    const std::string longName(255, 'n');
    const std::string name254(254, 'm');
    // One reference that has an entry and one that has none. In a surface that must be left alone,
    // a wrongly relocated sky.tga changes the bytes and a wrongly reported lost.tga adds an entry,
    // so either slip is seen.
    const std::string skyAndLost = subChunk("TIMG", terminated("C:/maps/sky.tga")) +
                                   subChunk("RIMG", terminated("C:/maps/lost.tga"));
    // The data is 52 bytes long, 6 for the name, 22 and 24 for the sub-chunks, against a declared
    // size of 1000.
    const std::string cutSurface = chunk("SURF", terminated("Skin") + skyAndLost, 1000);
    // The extra 306 bytes bring the data to 358, more than the first read takes but still well
    // short of the declared 1000. The end of the file is thus met only after reading on.
    const std::string longCutSurface = chunk(
        "SURF", terminated("Skin") + skyAndLost + subChunk("BULK", std::string(300, 'b')), 1000);
    // Declares 200 bytes and holds 4. Even with the 46 bytes of skyAndLost behind it the surface
    // ends too early, so those references are part of a broken tail and must not be touched.
    const std::string beyondSurface = subChunk("COLR", "wxyz", 200);
    // The damage lies in the chunks; objectFile still counts the real bytes, so these files pass
    // as objects and are rewritten. Expected and source differ in two cases. The reference ahead
    // of a broken sub-chunk is relocated, because it lies whole within its surface. The one
    // without a zero ends with its sub-chunk, so it is relocated as well and gains a zero, going
    // from 15 to 20 bytes.
    return {
        {"chunk running past the file: copied to its end, its size kept",
         objectFile({POINTS, chunk("DATA", "0123456789", 100)}),
         objectFile({POINTS, chunk("DATA", "0123456789", 100)}),
         {}},
        {"surface running past the file: neither relocated nor reported",
         objectFile({POINTS, cutSurface}),
         objectFile({POINTS, cutSurface}),
         {}},
        {"surface running past the file beyond its first read: the same",
         objectFile({longCutSurface}),
         objectFile({longCutSurface}),
         {}},
        {"surface running past the file in its name",
         objectFile({chunk("SURF", "Sk", 1000)}),
         objectFile({chunk("SURF", "Sk", 1000)}),
         {}},
        {"sub-chunk running past its surface: the rest of the surface as it stands",
         objectFile({chunk("SURF", terminated("Skin") + beyondSurface), POINTS}),
         objectFile({chunk("SURF", terminated("Skin") + beyondSurface), POINTS}),
         {}},
        {"image sub-chunk running past its surface: neither relocated nor reported",
         objectFile({chunk("SURF", terminated("Skin") +
                                       subChunk("TIMG", terminated("C:/maps/lost.tga"), 200)),
                     POINTS}),
         objectFile({chunk("SURF", terminated("Skin") +
                                       subChunk("TIMG", terminated("C:/maps/lost.tga"), 200)),
                     POINTS}),
         {}},
        {"reference before a sub-chunk running past its surface: relocated, the rest kept",
         objectFile(
             {chunk("SURF", terminated("Skin") + subChunk("TIMG", terminated("C:/maps/sky.tga")) +
                                beyondSurface + skyAndLost),
              POINTS}),
         objectFile({chunk("SURF", terminated("Skin") +
                                       subChunk("TIMG", terminated("images\\proj\\sky.tga")) +
                                       beyondSurface + skyAndLost),
                     POINTS}),
         {}},
        {"tail too short for a sub-chunk header stays",
         objectFile({chunk("SURF", terminated("Skin") + COLOUR + "xyz"), POINTS}),
         objectFile({chunk("SURF", terminated("Skin") + COLOUR + "xyz"), POINTS}),
         {}},
        {"name without a terminator: copied as it stands",
         objectFile({chunk("SURF", "Skin"), POINTS}),
         objectFile({chunk("SURF", "Skin"), POINTS}),
         {}},
        {"empty surface: copied as it stands",
         objectFile({chunk("SURF", ""), POINTS}),
         objectFile({chunk("SURF", ""), POINTS}),
         {}},
        {"name whose pad byte the surface does not hold: copied as it stands",
         objectFile({chunk("SURF", "Skin\0"s), POINTS}),
         objectFile({chunk("SURF", "Skin\0"s), POINTS}),
         {}},
        {"255-byte name fills the first read and is kept whole",
         objectFile({surface(longName, {COLOUR}), POINTS}),
         objectFile({surface(longName, {COLOUR}), POINTS}),
         {}},
        {"254-byte name: its pad byte lies beyond the first read",
         objectFile({surface(name254, {COLOUR}), POINTS}),
         objectFile({surface(name254, {COLOUR}), POINTS}),
         {}},
        {"255 name bytes and no terminator anywhere",
         objectFile({chunk("SURF", longName)}),
         objectFile({chunk("SURF", longName)}),
         {}},
        {"odd chunk size before a surface",
         objectFile({ODD_CHUNK, surface("Skin", {COLOUR})}),
         objectFile({ODD_CHUNK, surface("Skin", {COLOUR})}),
         {}},
        {"reference without a terminator",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/sky.tga")})}),
         objectFile({surface("Skin", {subChunk("TIMG", terminated("images\\proj\\sky.tga"))})}),
         {}},
        {"reference without a terminator and without an entry: kept",
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/lost.tga")})}),
         objectFile({surface("Skin", {subChunk("TIMG", "C:/maps/lost.tga")})}),
         {"C:\\maps\\lost.tga"}},
        {"piece shorter than a chunk header at the end: copied",
         objectFile({POINTS, "TAIL\0\0\0"s}),
         objectFile({POINTS, "TAIL\0\0\0"s}),
         {}},
        {"piece shorter than a chunk header right after the header: copied",
         objectFile({"SURF"}),
         objectFile({"SURF"}),
         {}},
    };
}

TEST_F(ObjectRewriteTest, RewritesWellFormedObjects) { expectRewrites(wellFormedCases()); }

// The layout check accepts the damage because it is the source's own, and the host's reading of
// both files must still agree.
TEST_F(ObjectRewriteTest, MalformedObjectsReadAsTheirSources) { expectRewrites(malformedCases()); }

TEST_F(ObjectRewriteTest, BytesAfterAReferenceStayBehindTheNewOne) {
    expectRewrites(bytesAfterReferenceCases());
}

// A file that is no well-formed object is no object the rewrite may recount: it is copied byte
// for byte, and each reference the host still reads in it is reported as not relocated.
TEST_F(ObjectRewriteTest, WhatIsNoWellFormedObjectIsCopiedByteForByte) {
    const std::string withSky = surface("Skin", {subChunk("TIMG", terminated("C:/maps/sky.tga"))});
    const std::string chunks = POINTS + withSky;
    // Unlike objectFile, this lets the ID be wrong too. It gives the 12 header bytes alone, and
    // the chunks are added behind it.
    const auto header = [&](std::string_view id, std::uint32_t length, std::string_view type) {
        return std::string(id) + object_builder::bigEndian(length, 4) + std::string(type);
    };
    // The right length: 4 for the type, 20 for the points and 36 for the surface make 60, in a
    // file of 68 bytes. The cases one short and one past start from here.
    const auto counted = static_cast<std::uint32_t>(4 + chunks.size());
    // There is no expected file, since the source itself is what must come out.
    struct Case {
        const char *label;
        std::string source;
        std::vector<std::string> unrelocated;
    };
    // sky.tga has an entry and would be relocated in a proper object. Here it is reported, because
    // the copy leaves the old reference in place. Files of less than 12 bytes have no chunks to
    // look in, and the empty RIMG reference in the last case is not reported.
    const Case cases[] = {
        {"empty file", "", {}},
        {"5-byte file", "FORM\0"s, {}},
        {"11 bytes of a header", objectFile({}).substr(0, 11), {}},
        {"header that is not FORM",
         header("RIFF", counted, "ZROB") + chunks,
         {"C:\\maps\\sky.tga"}},
        {"FORM in lower case", header("form", counted, "ZROB") + chunks, {"C:\\maps\\sky.tga"}},
        {"another type", header("FORM", counted, "ZROX") + chunks, {"C:\\maps\\sky.tga"}},
        {"FORM length 0", header("FORM", 0, "ZROB") + chunks, {"C:\\maps\\sky.tga"}},
        {"FORM length 0xFFFFFFFF",
         header("FORM", 0xFFFFFFFF, "ZROB") + chunks,
         {"C:\\maps\\sky.tga"}},
        {"FORM length one short of the file",
         header("FORM", counted - 1, "ZROB") + chunks,
         {"C:\\maps\\sky.tga"}},
        {"FORM length one past the file",
         header("FORM", counted + 1, "ZROB") + chunks,
         {"C:\\maps\\sky.tga"}},
        {"chunks beyond the FORM length",
         header("FORM", 4, "ZROB") + chunks + ODD_CHUNK,
         {"C:\\maps\\sky.tga"}},
        {"FORM length 0 and no chunks", header("FORM", 0, "ZROB"), {}},
        {"wrong header, a reference not listed and an empty one",
         header("JUNK", 999, "ABCD") + POINTS +
             surface("Skin",
                     {subChunk("TIMG", terminated("C:/maps/lost.tga")), subChunk("RIMG", "\0\0"s)}),
         {"C:\\maps\\lost.tga"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        job.errors.clear();
        ASSERT_EQ(rewrite(c.source), exporter::RewriteResult::Written);
        const std::string written = readFile("out.zob");
        // The checks are written out here because expectRewrites also demands a correct FORM
        // header, which these files lack and must go on lacking.
        EXPECT_EQ(written, c.source);
        EXPECT_EQ(differenceAsTheHostReads(), "");
        EXPECT_EQ(unrelocatedReferences(), c.unrelocated);
        expectTheSameInMemory(written);
    }
}

// The export and verify take the same files for objects.
TEST_F(ObjectRewriteTest, TheExportAndTheStandInAgreeOnWhatIsAWellFormedObject) {
    struct Case {
        const char *label;
        std::string bytes;
        bool wellFormed;
    };
    // The header decides: the ID, the type and a length equal to the file size less 8. With the
    // 20-byte points chunk that length is 24, so 4 is too short and 4 + 20 + 1 one too many. A
    // chunk that declares 100 bytes and holds 4 does not matter, as the FORM length still counts
    // what is there.
    const Case cases[] = {
        {"header alone", objectFile({}), true},
        {"header and a chunk", objectFile({POINTS}), true},
        {"length counting a cut file", objectFile({chunk("DATA", "0123", 100)}), true},
        {"empty", "", false},
        {"header cut short", objectFile({}).substr(0, 11), false},
        {"length short of the file", objectFile({POINTS}, 4), false},
        {"length past the file", objectFile({POINTS}, 4 + 20 + 1), false},
        {"wrong ID", "FORN" + objectFile({POINTS}).substr(4), false},
        {"wrong type", objectFile({POINTS}, std::nullopt, "ZROC"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(exporter::isWellFormedObject(c.bytes, c.bytes.size()), c.wellFormed);
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(standin::isWellFormedObject(bytes, bytes.size()), c.wellFormed);
    }
}

TEST_F(ObjectRewriteTest, RelocatedReferencesGetTheirPaddedSizes) {
    ASSERT_EQ(rewrite(objectFile(
                  {surface("Skin", {subChunk("TIMG", terminated("C:/maps/sky.tga (sequence)")),
                                    subChunk("TIMG", terminated("C:/maps/sky.tga"))})})),
              exporter::RewriteResult::Written);
    const std::string written = readFile("out.zob");
    // Header, "SURF" header, "Skin" with its zero and pad byte, then the first sub-chunk.
    const std::size_t first = 12 + 8 + 6;
    // Stops before the substr calls below, which would throw if the file were too short to reach
    // the second sub-chunk.
    ASSERT_GE(written.size(), first + 6 + 32 + 6);
    // The new text has 30 characters; zero and pad make 32, which is 0x20. The second has 19 and
    // with its zero makes 20, which is 0x14, so one size includes a pad and the other does not.
    EXPECT_EQ(written.substr(first, 6), "TIMG\0\x20"s);
    EXPECT_EQ(written.substr(first + 6 + 32, 6), "TIMG\0\x14"s);
}

TEST_F(ObjectRewriteTest, ReferenceTooLongForASubChunkIsKept) {
    // This source text has 26 characters and fits in either case; it is the relocated text that
    // may be too long.
    const std::string reference = "C:/maps/sky.tga (sequence)";
    struct Case {
        const char *label;
        std::size_t projectLength;
        bool relocated;
    };
    // The relocated text is the project name plus 26 characters; with its zero and pad byte
    // it has to fit a 16-bit size.
    for (const Case c : {Case{"65533 characters fit", 65507, true},
                         Case{"65534 characters do not", 65508, false}}) {
        SCOPED_TRACE(c.label);
        job.errors.clear();
        // With 65507 letters the text has 65533 characters, and its zero makes 65534, an even size
        // without a pad. One letter more gives 65534, the zero makes 65535, and the pad brings it
        // to 65536, one above the largest 16-bit size.
        const std::string project(c.projectLength, 'p');
        job.paths.imagesRelDir = "images/" + project;
        const std::string relocated = "images\\" + project + "\\sky.tga (sequence)";
        ASSERT_EQ(rewrite(objectFile({surface("Skin", {subChunk("TIMG", terminated(reference))})})),
                  exporter::RewriteResult::Written);
        // A reference that does not fit is neither cut nor dropped: the old text stays, and it is
        // reported with its suffix although sky.tga has an entry.
        const std::string expectedReference = c.relocated ? relocated : reference;
        // Compared whole, but not printed: the texts run to 64 KiB.
        const std::string written = readFile("out.zob");
        EXPECT_TRUE(written == objectFile({surface(
                                   "Skin", {subChunk("TIMG", terminated(expectedReference))})}))
            << "written " << written.size() << " bytes";
        EXPECT_EQ(unrelocatedReferences(),
                  c.relocated ? std::vector<std::string>{}
                              : std::vector<std::string>{"C:\\maps\\sky.tga (sequence)"});
    }
}

TEST_F(ObjectRewriteTest, MissingSourceWritesNoDestination) {
    // The result alone tells of the missing source. No entry is made for it, and the destination
    // must not be created before the source has been opened.
    EXPECT_EQ(
        exporter::rewriteObjectFile(hostPath("absent.zob"), hostPath("out.zob"), imageSet, job),
        exporter::RewriteResult::SourceMissing);
    EXPECT_FALSE(exists("out.zob"));
    EXPECT_TRUE(job.errors.empty());
}

TEST_F(ObjectRewriteTest, DestinationThatCannotBeCreatedFails) {
    writeFile("in.zob", objectFile({POINTS}));
    // The source is there, so the failure comes from the destination's folder, which the rewrite
    // does not create.
    EXPECT_EQ(exporter::rewriteObjectFile(hostPath("in.zob"), hostPath("no-folder\\out.zob"),
                                          imageSet, job),
              exporter::RewriteResult::WriteFailed);
}

TEST_F(ObjectRewriteTest, FailedWriteOrCloseOfTheDestinationFails) {
    const std::string source = objectFile(
        {POINTS, surface("Skin", {COLOUR, subChunk("TIMG", terminated("C:/maps/sky.tga"))})});
    struct Case {
        const char *label;
        testsupport::SystemCallFault fault;
        exporter::RewriteResult result;
        // Cases that leave this out get true. It is false in the last case, where a second write
        // is armed and must not be made, which shows that the object goes out in a single write.
        bool fires = true; // false where the armed call is never made
    };
    // A small object is put together in memory and written in one write: whichever part of it
    // fails to land, that write fails. Closes: the source's, then the destination's.
    const Case cases[] = {
        {"the write fails", testsupport::failing(platform::SystemCall::Pwrite, 1, EIO),
         exporter::RewriteResult::WriteFailed},
        {"the disk is full", testsupport::failing(platform::SystemCall::Pwrite, 1, ENOSPC),
         exporter::RewriteResult::WriteFailed},
        {"half the bytes land, then the disk is full",
         testsupport::shortened(platform::SystemCall::Pwrite, 1, ENOSPC),
         exporter::RewriteResult::WriteFailed},
        {"the write lands nothing", testsupport::ending(platform::SystemCall::Pwrite, 1),
         exporter::RewriteResult::WriteFailed},
        {"close of the destination", testsupport::failing(platform::SystemCall::Close, 2, EIO),
         exporter::RewriteResult::WriteFailed},
        {"close of the source", testsupport::failing(platform::SystemCall::Close, 1, EIO),
         exporter::RewriteResult::Written},
        {"one write more than there are",
         testsupport::failing(platform::SystemCall::Pwrite, 2, EIO),
         exporter::RewriteResult::Written, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        writeFile("in.zob", source);
        // Armed after in.zob has been written and lifted at the end of the pass, so the next case
        // starts without it.
        const testsupport::ScopedSystemCallFault fault(c.fault);
        EXPECT_EQ(
            exporter::rewriteObjectFile(hostPath("in.zob"), hostPath("out.zob"), imageSet, job),
            c.result);
        // Without this check a case could pass though its fault was never met, for instance if the
        // order or number of the calls changed.
        EXPECT_EQ(fault.fired(), c.fires);
        const std::set<std::string> files = filesInFolder();
        // A failed close of the source still counts as written, since its bytes had been read by
        // then; a failed close of the destination does not.
        EXPECT_EQ(files.count("out.zob"), c.result == exporter::RewriteResult::Written ? 1u : 0u)
            << "a failed rewrite leaves no destination";
        // The 1 stands for in.zob, so any further file in the folder is a leftover.
        EXPECT_EQ(files.size(), 1 + files.count("out.zob")) << "nor a temporary file";
        // Removed so that the next case starts without a destination; a leftover from a successful
        // case would look like one left by a failure. Removing a file that is not there does no
        // harm.
        std::filesystem::remove(native_ / "out.zob");
    }
}

// A rewrite cut short by a read is a failed write: the earlier export's object stays whole.
TEST_F(ObjectRewriteTest, FailedReadLeavesTheEarlierObjectAndNoTemporaryFile) {
    // Read a buffer (64 KiB) at a time: the large chunk last makes eleven reads and more.
    const std::string source = objectFile(
        {POINTS, surface("Skin", {COLOUR, subChunk("TIMG", terminated("C:/maps/sky.tga"))}),
         ODD_CHUNK, chunk("BULK", std::string(11 << 16, '\x5b'))});
    // A complete rewrite comes first, so that there is an earlier object to lose. Its bytes are
    // kept as the measure for the failed ones.
    ASSERT_EQ(rewrite(source), exporter::RewriteResult::Written);
    const std::string complete = readFile("out.zob");
    // Makes sure that the bytes kept for comparison are themselves a consistent object.
    ASSERT_EQ(object_layout::problem(complete), "");
    // The last chunk holds 11 times 65536 bytes, so at least eleven reads of one buffer are needed
    // and each fault armed here is met.
    for (int call = 1; call <= 11; ++call) {
        SCOPED_TRACE("read " + std::to_string(call));
        const testsupport::ScopedSystemCallFault fault(
            testsupport::failing(platform::SystemCall::Pread, call, EIO));
        EXPECT_EQ(rewrite(source), exporter::RewriteResult::WriteFailed);
        EXPECT_TRUE(fault.fired());
        // The earlier object is unchanged even when the tenth or eleventh read fails, by which
        // time much of the new one has been read. The destination may therefore be replaced only
        // once the new object is complete.
        EXPECT_EQ(readFile("out.zob"), complete);
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{"in.zob", "out.zob"}));
    }
}

// A source whose surface outgrows the reader's buffer is read where each seek leads: the surface's
// last byte is looked for, then the reader goes back past its name. A read failing at any of
// those places is a failed write too, and the earlier export's object stays whole.
TEST_F(ObjectRewriteTest, FailedReadWhereASeekLeadsLeavesTheEarlierObject) {
    // The surface holds more than 196608 bytes, three times the 64 KiB buffer, so it cannot be
    // kept in the buffer as a whole.
    const std::string longSurface =
        objectFile({surface("Skin", {subChunk("BULK", std::string(3 << 16, 'b')),
                                     subChunk("TIMG", terminated("C:/maps/sky.tga"))})});
    ASSERT_EQ(rewrite(longSurface), exporter::RewriteResult::Written);
    const std::string complete = readFile("out.zob");
    // Records one good run to learn how many reads there are, so that the loop below covers them
    // without a fixed number. The bytes in complete were taken before it, and the same source
    // gives the same object again.
    platform::startRecordingFileCalls();
    ASSERT_EQ(rewrite(longSurface), exporter::RewriteResult::Written);
    const std::vector<platform::FileCall> calls = platform::stopRecordingFileCalls();
    // Counts the reads of the source alone; recorded calls carry the native path, so that is what
    // is compared.
    const auto reads = std::count_if(calls.begin(), calls.end(), [this](const auto &made) {
        return made.call == platform::SystemCall::Pread &&
               made.path == (native_ / "in.zob").string();
    });
    // One straight pass over the 196662 bytes takes four fills of a 65536-byte buffer. More than
    // four shows that places were read again, and without such reads the loop would not test what
    // it is meant to.
    ASSERT_GT(reads, 4) << "the source is read at more places than its buffer holds";
    for (int call = 1; call <= reads; ++call) {
        SCOPED_TRACE("read " + std::to_string(call));
        const testsupport::ScopedSystemCallFault fault(
            testsupport::failing(platform::SystemCall::Pread, call, EIO));
        // The read that fails may be the one looking for the surface's end or one made after going
        // back; the result has to be the same for both.
        EXPECT_EQ(rewrite(longSurface), exporter::RewriteResult::WriteFailed);
        EXPECT_TRUE(fault.fired());
        // Compared after each failure, so damage is traced to the read that caused it and does not
        // carry over unseen to the next pass.
        EXPECT_EQ(readFile("out.zob"), complete);
        EXPECT_EQ(filesInFolder(), (std::set<std::string>{"in.zob", "out.zob"}));
    }
}

} // namespace
