/*
 * Checks the stored form of an export record and the rule for trusting the file states in it.
 * Records built by sample() and longSample() go through record_bytes::encode and decode, whole, in
 * small pieces, cut short or with a byte changed, and the RecordReading that comes back is
 * compared. The last test needs no bytes: it gives provesState a file state and the clock of the
 * record's own write.
 */
#include "exporter/core/export_record.h"
#include "tests/exporter/core/record_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using exporter::FileKind;
using exporter::RecordClock;
using exporter::RecordReading;
using platform::NameState;

// Times in this file are counted in nanoseconds, so SECOND + 1 is one nanosecond more than a
// second.
constexpr std::int64_t SECOND = 1'000'000'000;

// Fills in what the tests vary; the 10 and the true are the same in every state made here.
NameState state(std::uint64_t device, std::uint64_t inode, std::int64_t modified,
                std::int64_t changed) {
    return {{device, inode}, 10, modified, changed, true};
}

// Two entries that differ in shape: an image with an empty list at its end and an object with two
// pairs in it, one of which has an empty second text. header.files has to equal the number of
// entries pushed.
record_bytes::WholeRecord sample() {
    record_bytes::WholeRecord record;
    record.header.exportFolder = {7, 11};
    record.header.files = 2;
    record.header.sceneSource = "Z:\\shots\\scenes\\sh010.zrs";
    record.files.push_back(
        {FileKind::Image, "images\\sky.tga", state(7, 20, 5, 6), state(7, 21, 8, 9), {}});
    record.files.push_back({FileKind::Object,
                            "objects\\box.zrob",
                            state(7, 22, 5, 6),
                            state(7, 23, 8, 9),
                            {{"Images/wood.tga", "images\\wood.tga"}, {"a", ""}}});
    return record;
}

// A record of a long sequence, which the reader takes in several of its own pieces.
record_bytes::WholeRecord longSample() {
    record_bytes::WholeRecord record = sample();
    for (std::uint64_t frame = 0; frame < 5000; ++frame) {
        record.files.push_back({FileKind::Image,
                                "images\\seq" + std::to_string(frame) + ".tga",
                                state(7, 100 + frame, 5, 6),
                                state(7, 9000 + frame, 8, 9),
                                {}});
    }
    // The count copied from sample() is 2 and no longer fits; with the 5000 frames it becomes
    // 5002.
    record.header.files = static_cast<std::uint32_t>(record.files.size());
    return record;
}

// Whatever pieces the file is read in.
TEST(ExportRecordTest, ARecordReadsBackAsItWasWritten) {
    const struct {
        const char *label;
        record_bytes::WholeRecord written;
        std::size_t piece;
    } rows[] = {
        {"a byte at a time", sample(), 1},
        {"in pieces of 7 bytes", sample(), 7},
        {"whole", sample(), 4096},
        {"a long sequence's, in the file's pieces", longSample(), 4096},
        {"a long sequence's, more than the reader takes at once", longSample(), 100'000},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        record_bytes::WholeRecord read;
        // The third argument is the size of the pieces the bytes are handed over in, which must
        // not alter the result.
        EXPECT_EQ(record_bytes::decode(record_bytes::encode(row.written), read, row.piece),
                  RecordReading::Read);
        EXPECT_EQ(read.header, row.written.header);
        EXPECT_TRUE(read.files == row.written.files);
    }
}

// Whatever byte a record loses or has changed, it is read as no record, never as another one.
TEST(ExportRecordTest, ACutOrChangedRecordIsNeverRead) {
    // Tries every shorter length, from 0 to one byte less than the whole, and then every single
    // byte position. The checks ask only for something other than Read, because the kind of
    // refusal depends on where the damage lies.
    const std::string bytes = record_bytes::encode(sample());
    const record_bytes::WholeRecord untouched;
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        record_bytes::WholeRecord read;
        EXPECT_NE(record_bytes::decode(bytes.substr(0, size), read), RecordReading::Read);
        // A refused record must also leave the output as it was constructed, with no half-read
        // header or files in it.
        EXPECT_EQ(read, untouched);
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at) + " changed");
        std::string changed = bytes;
        // Flipping one bit guarantees that the byte differs from what it was, whatever its value.
        changed[at] = static_cast<char>(changed[at] ^ 0x40);
        record_bytes::WholeRecord read;
        EXPECT_NE(record_bytes::decode(changed, read), RecordReading::Read);
    }
}

TEST(ExportRecordTest, ARecordOfAnotherLayoutIsToldFromADamagedOne) {
    const std::string bytes = record_bytes::encode(sample());
    struct Case {
        const char *label;
        std::string bytes;
        RecordReading reading;
    };
    std::string otherFormat = bytes;
    // Nothing but this byte is altered and the closing sum stays as written, yet the answer must
    // be OtherFormat, not Damaged.
    otherFormat[4] = 2;
    const Case cases[] = {
        {"empty", "", RecordReading::OtherFormat},
        {"another file", "FORM\0\0\0\x04ZROB", RecordReading::OtherFormat},
        {"a later format", otherFormat, RecordReading::OtherFormat},
        {"its sum cut off", bytes.substr(0, bytes.size() - 8), RecordReading::Damaged},
        {"a byte more", bytes + "x", RecordReading::Damaged},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        record_bytes::WholeRecord read;
        EXPECT_EQ(record_bytes::decode(row.bytes, read), row.reading);
    }
}

// The record's own last write is at second 100 on device 7.
TEST(ExportRecordTest, AStateProvesItselfOnlyBeforeTheRecordsOwnWrite) {
    const RecordClock clock{7, 100 * SECOND};
    struct Case {
        const char *label;
        NameState state;
        bool proves;
    };
    // On the record's device both times must lie strictly before 100 s, since a file written again
    // within that tick could show the same time. On another device they must be at least 2 s
    // earlier: 98 s passes, 98 s and 1 ns does not. The later of the two times decides, as the
    // last row shows with 99 s and 90 s.
    const Case cases[] = {
        {"both times before it", state(7, 1, 99 * SECOND, 99 * SECOND), true},
        {"modified in its tick", state(7, 1, 100 * SECOND, 99 * SECOND), false},
        {"changed in its tick", state(7, 1, 99 * SECOND, 100 * SECOND), false},
        {"changed after it", state(7, 1, 99 * SECOND, 101 * SECOND), false},
        {"another device, 2 s before", state(8, 1, 98 * SECOND, 98 * SECOND), true},
        {"another device, less than 2 s before", state(8, 1, 98 * SECOND, 98 * SECOND + 1), false},
        {"another device, modified less than 2 s before", state(8, 1, 99 * SECOND, 90 * SECOND),
         false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(exporter::provesState(row.state, clock), row.proves);
    }
}

} // namespace
