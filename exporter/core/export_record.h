// The record an export leaves of what it wrote: for each image and object, the destination's
// state after landing and the source's state as it was read (and for an object, the text it
// wrote for each reference it relocated), so that a re-export can prove a file unchanged from
// those states alone, as git trusts the stat information in its index. One file in the export's
// logs folder, under a hidden name; its bytes are encoded and decoded here.
#pragma once

#include <cstdint>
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

struct ExportRecord {
    std::uint32_t writer = EXPORT_RECORD_WRITER;
    // The export it belongs to: its folder's identity and the scene's source, as the host names
    // it.
    platform::FileIdentity exportFolder;
    std::string sceneSource;
    std::vector<RecordedFile> files;
    friend bool operator==(const ExportRecord &, const ExportRecord &) = default;
};

std::string encodeRecord(const ExportRecord &record);

enum class RecordReading {
    Read,
    OtherFormat, // not a record, or one of another layout
    Damaged,     // its checksum fails, it is cut short or it does not hold what it says
};

// Reads the bytes of a record, of any writer version (the caller judges it). A record that is
// not Read leaves record as it was.
RecordReading decodeRecord(std::string_view bytes, ExportRecord &record);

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
