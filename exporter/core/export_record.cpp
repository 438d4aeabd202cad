#include "exporter/core/export_record.h"

#include <array>
#include <cstring>
#include <optional>

namespace exporter {

namespace {

constexpr std::array<char, 4> MAGIC = {'Z', 'R', 'X', 'R'};
constexpr std::size_t CHECKSUM_SIZE = 8;

// FNV-1a, 64 bits: each step is a bijection of the running value, so any one changed byte
// changes the sum.
std::uint64_t checksumOf(std::string_view bytes) {
    std::uint64_t sum = 14695981039346656037ULL;
    for (const char c : bytes) {
        sum ^= static_cast<unsigned char>(c);
        sum *= 1099511628211ULL;
    }
    return sum;
}

class Encoder {
public:
    void number(std::uint64_t value, int width) {
        for (int byte = 0; byte < width; ++byte) {
            bytes_ += static_cast<char>((value >> (8 * byte)) & 0xFF);
        }
    }
    void text(std::string_view text) {
        number(text.size(), 4);
        bytes_ += text;
    }
    void state(const platform::NameState &state) {
        number(state.identity.device, 8);
        number(state.identity.inode, 8);
        number(state.size, 8);
        number(static_cast<std::uint64_t>(state.modifiedNs), 8);
        number(static_cast<std::uint64_t>(state.changedNs), 8);
    }
    std::string finish() {
        number(checksumOf(bytes_), CHECKSUM_SIZE);
        return std::move(bytes_);
    }

private:
    std::string bytes_;
};

// Reads within the bytes it was given, never past them: each size is checked against what is
// left before anything is taken.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> number(std::size_t width) {
        if (width > bytes_.size() - offset_) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (std::size_t byte = 0; byte < width; ++byte) {
            value |= std::uint64_t{static_cast<unsigned char>(bytes_[offset_ + byte])}
                     << (8 * byte);
        }
        offset_ += width;
        return value;
    }
    bool text(std::string &text) {
        const auto size = number(4);
        if (!size || *size > bytes_.size() - offset_) {
            return false;
        }
        text.assign(bytes_.substr(offset_, static_cast<std::size_t>(*size)));
        offset_ += static_cast<std::size_t>(*size);
        return true;
    }
    bool state(platform::NameState &state) {
        const auto device = number(8);
        const auto inode = number(8);
        const auto size = number(8);
        const auto modified = number(8);
        const auto changed = number(8);
        if (!device || !inode || !size || !modified || !changed) {
            return false;
        }
        state = {{*device, *inode},
                 *size,
                 static_cast<std::int64_t>(*modified),
                 static_cast<std::int64_t>(*changed),
                 true};
        return true;
    }
    bool atEnd() const { return offset_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
};

} // namespace

std::string encodeRecord(const ExportRecord &record) {
    Encoder out;
    for (const char c : MAGIC) {
        out.number(static_cast<unsigned char>(c), 1);
    }
    out.number(EXPORT_RECORD_FORMAT, 4);
    out.number(record.writer, 4);
    out.number(record.exportFolder.device, 8);
    out.number(record.exportFolder.inode, 8);
    out.text(record.sceneSource);
    out.number(record.files.size(), 4);
    for (const RecordedFile &file : record.files) {
        out.number(file.kind == FileKind::Object ? 1 : 2, 1);
        out.text(file.destination);
        out.state(file.source);
        out.state(file.written);
        out.number(file.references.size(), 4);
        for (const RecordedReference &reference : file.references) {
            out.text(reference.reference);
            out.text(reference.written);
        }
    }
    return out.finish();
}

RecordReading decodeRecord(std::string_view bytes, ExportRecord &record) {
    constexpr std::size_t HEADER = MAGIC.size() + 4;
    if (bytes.size() < HEADER || std::memcmp(bytes.data(), MAGIC.data(), MAGIC.size()) != 0) {
        return RecordReading::OtherFormat;
    }
    Decoder header(bytes.substr(MAGIC.size(), 4));
    if (header.number(4) != EXPORT_RECORD_FORMAT) {
        return RecordReading::OtherFormat;
    }
    if (bytes.size() < HEADER + CHECKSUM_SIZE) {
        return RecordReading::Damaged;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - CHECKSUM_SIZE);
    Decoder sum(bytes.substr(body.size()));
    if (sum.number(CHECKSUM_SIZE) != checksumOf(body)) {
        return RecordReading::Damaged;
    }
    Decoder in(body.substr(HEADER));
    ExportRecord read;
    const auto writer = in.number(4);
    const auto device = in.number(8);
    const auto inode = in.number(8);
    if (!writer || !device || !inode || !in.text(read.sceneSource)) {
        return RecordReading::Damaged;
    }
    read.writer = static_cast<std::uint32_t>(*writer);
    read.exportFolder = {*device, *inode};
    const auto count = in.number(4);
    if (!count) {
        return RecordReading::Damaged;
    }
    // Each file takes more than one byte: a count beyond the bytes left is no record's.
    if (*count > body.size()) {
        return RecordReading::Damaged;
    }
    read.files.reserve(static_cast<std::size_t>(*count));
    for (std::uint64_t index = 0; index < *count; ++index) {
        RecordedFile file;
        const auto kind = in.number(1);
        if (!kind || (*kind != 1 && *kind != 2) || !in.text(file.destination) ||
            !in.state(file.source) || !in.state(file.written)) {
            return RecordReading::Damaged;
        }
        file.kind = *kind == 1 ? FileKind::Object : FileKind::Image;
        const auto references = in.number(4);
        if (!references || *references > body.size()) {
            return RecordReading::Damaged;
        }
        for (std::uint64_t at = 0; at < *references; ++at) {
            RecordedReference reference;
            if (!in.text(reference.reference) || !in.text(reference.written)) {
                return RecordReading::Damaged;
            }
            file.references.push_back(std::move(reference));
        }
        read.files.push_back(std::move(file));
    }
    if (!in.atEnd()) {
        return RecordReading::Damaged;
    }
    record = std::move(read);
    return RecordReading::Read;
}

bool provesState(const platform::NameState &state, const RecordClock &clock) {
    const std::int64_t before = state.identity.device == clock.device
                                    ? clock.modifiedNs
                                    : clock.modifiedNs - OTHER_CLOCK_MARGIN_NS + 1;
    return state.modifiedNs < before && state.changedNs < before;
}

} // namespace exporter
