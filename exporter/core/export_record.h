// The record an export leaves of what it wrote: for each image and object, the destination's
// state after landing and the source's state as it was read (and for an object, the text it
// wrote for each reference it relocated), so that a re-export can prove a file unchanged from
// those states alone, as git trusts the stat information in its index. One file in the export's
// logs folder, under a hidden name; its bytes are encoded and decoded here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/core/file_set.h"
#include "platform/platform.h"

namespace exporter {

// The record's name in the logs folder: hidden, and of no temporary file's pattern.
inline constexpr std::string_view EXPORT_RECORD_NAME = ".export-record";

// The layout of the record's bytes.
inline constexpr std::uint32_t EXPORT_RECORD_FORMAT = 1;
// What wrote the files the record vouches for: it grows whenever the export would write other
// bytes from the same source (an object rewrite that changes), so that an older record never
// vouches for a file today's export would write otherwise.
inline constexpr std::uint32_t EXPORT_RECORD_WRITER = 1;

// A reference an object's rewrite relocated, and the text it wrote for it.
struct RecordedReference {
    std::string reference;
    std::string written;
    friend bool operator==(const RecordedReference &, const RecordedReference &) = default;
};

struct RecordedFile {
    FileKind kind = FileKind::Image;
    // Relative to the export folder, as the plan makes it (relativePathOf).
    std::string destination;
    platform::NameState source;
    platform::NameState written;
    std::vector<RecordedReference> references; // objects
    friend bool operator==(const RecordedFile &, const RecordedFile &) = default;
};

// What the record says of itself, before its files: the writer version and the export it
// belongs to (its folder's identity and the scene's source, as the host names it).
struct RecordHeader {
    std::uint32_t writer = EXPORT_RECORD_WRITER;
    platform::FileIdentity exportFolder;
    std::string sceneSource;
    std::uint32_t files = 0;
    friend bool operator==(const RecordHeader &, const RecordHeader &) = default;
};

// Writes a record's bytes to a sink as they are made, a piece at a time, so that the record of a
// hundred thousand files is never held whole: the header, then exactly header.files files, then
// finish, which adds the checksum.
class RecordEncoder {
public:
    // Takes each piece; false when it could not be written.
    using Sink = std::function<bool(std::string_view)>;

    explicit RecordEncoder(Sink sink) : sink_(std::move(sink)) {}
    void header(const RecordHeader &header);
    void file(const RecordedFile &file);
    // False when a piece could not be written.
    bool finish();

private:
    void number(std::uint64_t value, int width);
    void text(std::string_view text);
    void state(const platform::NameState &state);
    void flushIfFull();

    Sink sink_;
    std::string pending_;
    std::uint64_t sum_;
    bool failed_ = false;
};

enum class RecordReading {
    Read,
    OtherFormat, // not a record, or one of another layout
    Damaged,     // its checksum fails, it is cut short or it does not hold what it says
};

// Gives up to count bytes into buffer, fewer only at the end of the bytes (or when they cannot
// be read).
using RecordSource = std::function<std::size_t(char *buffer, std::size_t count)>;

// Reads a record of size bytes from source, a piece at a time, of any writer version (the caller
// judges the header), handing each file to visit as it is read. Only once the last byte is read
// is the checksum known: what the files say holds only when the result is Read.
RecordReading readRecord(std::uint64_t size, const RecordSource &source, RecordHeader &header,
                         const std::function<void(RecordedFile &&)> &visit);

// When the record's own file was last written, on which device: the clock its states are judged
// by.
struct RecordClock {
    std::uint64_t device = 0;
    std::int64_t modifiedNs = 0;
};

// A file on another device than the record's is kept by another clock (a share's): its times
// prove something only this much earlier than the record's.
inline constexpr std::int64_t OTHER_CLOCK_MARGIN_NS = 2'000'000'000;

// A recorded state proves that the file has not changed since only when each of its times is
// before the record's own last write (on another device: OTHER_CLOCK_MARGIN_NS before it): a
// file changed in the same tick of the clock as it was recorded would show the same times.
bool provesState(const platform::NameState &state, const RecordClock &clock);

} // namespace exporter
