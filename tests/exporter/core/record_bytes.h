// A record's bytes made and read whole, through the record's own encoder and reader, for tests
// that look at a record or make one.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/core/export_record.h"

namespace record_bytes {

struct WholeRecord {
    exporter::RecordHeader header;
    std::vector<exporter::RecordedFile> files;
    friend bool operator==(const WholeRecord &, const WholeRecord &) = default;
};

inline std::string encode(WholeRecord record) {
    std::string bytes;
    exporter::RecordEncoder encoder([&bytes](std::string_view piece) {
        bytes += piece;
        return true;
    });
    record.header.files = static_cast<std::uint32_t>(record.files.size());
    encoder.header(record.header);
    for (const exporter::RecordedFile &file : record.files) {
        encoder.file(file);
    }
    encoder.finish();
    return bytes;
}

// Read in pieces of at most piece bytes, as from a file.
inline exporter::RecordReading decode(std::string_view bytes, WholeRecord &record,
                                      std::size_t piece = 4096) {
    std::size_t at = 0;
    WholeRecord read;
    const exporter::RecordReading reading = exporter::readRecord(
        bytes.size(),
        [&](char *buffer, std::size_t count) {
            const std::size_t got = std::min({count, piece, bytes.size() - at});
            std::copy_n(bytes.data() + at, got, buffer);
            at += got;
            return got;
        },
        read.header, [&read](exporter::RecordedFile &&file) { read.files.push_back(file); });
    if (reading == exporter::RecordReading::Read) {
        record = std::move(read);
    }
    return reading;
}

} // namespace record_bytes
