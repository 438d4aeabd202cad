/*
 * Turns a record into bytes and back, and judges whether a recorded state still proves anything.
 * The encoder gathers little-endian numbers and length-prefixed texts in pending_, passes them to
 * the sink by the piece, and ends with a checksum of all bytes before it. readRecord takes the
 * same fields in the same order through BodyReader, which sums the body as it fills its buffer.
 * Field order and widths must agree on both sides, so a change to one needs the same change in the
 * other and another EXPORT_RECORD_FORMAT.
 */
#include "exporter/core/export_record.h"

#include <algorithm>
#include <array>
#include <optional>

namespace exporter {

namespace {

constexpr std::array<char, 4> MAGIC = {'Z', 'R', 'X', 'R'};
constexpr std::size_t CHECKSUM_SIZE = 8;
// The format's number follows the magic: the two are what every format begins with.
constexpr std::size_t LEAD = MAGIC.size() + 4;
// 65536 bytes: the most the reader asks for in one fill, and the size at which the encoder hands
// on what it holds.
constexpr std::size_t PIECE = std::size_t{64} << 10;

// FNV-1a, 64 bits: each step is a bijection of the running value, so any one changed byte
// changes the sum.
constexpr std::uint64_t SUM_START = 14695981039346656037ULL;

std::uint64_t addToSum(std::uint64_t sum, std::string_view bytes) {
    for (const char c : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended, which would flip the
        // upper bits of the sum where char is signed.
        sum ^= static_cast<unsigned char>(c);
        sum *= 1099511628211ULL;
    }
    return sum;
}

// Lowest byte first, the inverse of RecordEncoder::number: 2C 01 00 00 gives 44 + (1 << 8) = 300.
// The value holds 64 bits, so at most eight bytes may be passed.
std::uint64_t numberOf(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t byte = 0; byte < bytes.size(); ++byte) {
        value |= std::uint64_t{static_cast<unsigned char>(bytes[byte])} << (8 * byte);
    }
    return value;
}

// Takes the bytes of a record's body in order from its source, a piece at a time, never past
// the body's end: each size is checked against what is left before anything is taken, so a
// count or a length that claims more than the record holds is found without reading it. A
// buffered reader: the piece read last waits in buffer_ until it is taken.
class BodyReader {
public:
    BodyReader(const RecordSource &source, std::uint64_t bodySize)
        : source_(source), left_(bodySize), sum_(SUM_START) {}

    std::optional<std::uint64_t> number(std::size_t width) {
        std::string bytes;
        if (!take(width, bytes)) {
            return std::nullopt;
        }
        return numberOf(bytes);
    }
    bool text(std::string &text) {
        const auto size = number(4);
        return size && take(*size, text);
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
    // What is left of the body: a count of things each of at least one byte cannot pass it.
    std::uint64_t left() const { return left_ + (buffer_.size() - at_); }
    // Covers what has been filled into the buffer, not what has been taken; it equals the whole
    // body's sum only once left() is 0.
    std::uint64_t sum() const { return sum_; }
    // The bytes after the body, read whole.
    bool rest(std::string &bytes, std::size_t count) {
        bytes.assign(buffer_, at_, std::string::npos);
        at_ = buffer_.size();
        while (bytes.size() < count) {
            const std::size_t had = bytes.size();
            bytes.resize(count);
            // Asks the source directly instead of through fill, so these bytes enter neither sum_
            // nor left_. A short read is retried until the source gives nothing.
            const std::size_t got = source_(bytes.data() + had, count - had);
            bytes.resize(had + got);
            if (got == 0) {
                return false;
            }
        }
        return bytes.size() == count;
    }

private:
    bool take(std::uint64_t count, std::string &out) {
        if (count > left()) {
            return false;
        }
        out.clear();
        // A value may straddle two pieces: with 10 bytes buffered of a 30-byte text, the first
        // turn takes 10, then a fill supplies the other 20.
        while (out.size() < count) {
            if (at_ == buffer_.size() && !fill()) {
                return false;
            }
            const std::size_t part = static_cast<std::size_t>(
                std::min<std::uint64_t>(count - out.size(), buffer_.size() - at_));
            out.append(buffer_, at_, part);
            at_ += part;
        }
        return true;
    }
    bool fill() {
        // Capped by left_, so the checksum behind the body never gets into the buffer or the sum.
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, left_));
        buffer_.resize(count);
        const std::size_t got = source_(buffer_.data(), count);
        // A source may give less than asked; shrinking the buffer keeps left_ and sum_ to the
        // bytes that really came.
        buffer_.resize(got);
        at_ = 0;
        left_ -= got;
        sum_ = addToSum(sum_, buffer_);
        return got > 0;
    }

    // Held by reference: the source must outlive the reader.
    const RecordSource &source_;
    std::uint64_t left_; // of the body, not yet in the buffer
    std::uint64_t sum_;  // of the bytes read into the buffer so far
    std::string buffer_;
    std::size_t at_ = 0;
};

} // namespace

// Must come before any file, since it gives sum_ its starting value and drops whatever was
// pending.
void RecordEncoder::header(const RecordHeader &header) {
    sum_ = SUM_START;
    pending_.assign(MAGIC.begin(), MAGIC.end());
    number(EXPORT_RECORD_FORMAT, 4);
    number(header.writer, 4);
    number(header.exportFolder.device, 8);
    number(header.exportFolder.inode, 8);
    text(header.sceneSource);
    number(header.files, 4);
}

void RecordEncoder::file(const RecordedFile &file) {
    number(file.kind == FileKind::Object ? 1 : 2, 1);
    text(file.destination);
    state(file.source);
    state(file.written);
    number(file.references.size(), 4);
    for (const RecordedReference &reference : file.references) {
        text(reference.reference);
        text(reference.written);
    }
    // Checked only between files, so a piece can exceed PIECE by as much as the last file added.
    flushIfFull();
}

bool RecordEncoder::finish() {
    // The sum is completed before its own bytes are appended, because the reader compares it with
    // a sum over the body alone.
    sum_ = addToSum(sum_, pending_);
    std::string sum;
    for (std::size_t byte = 0; byte < CHECKSUM_SIZE; ++byte) {
        sum += static_cast<char>((sum_ >> (8 * byte)) & 0xFF);
    }
    pending_ += sum;
    // The sink is called even after an earlier failure, and failed_ stays set once any piece has
    // failed.
    failed_ = !sink_(pending_) || failed_;
    pending_.clear();
    return !failed_;
}

void RecordEncoder::number(std::uint64_t value, int width) {
    for (int byte = 0; byte < width; ++byte) {
        pending_ += static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
}

void RecordEncoder::text(std::string_view text) {
    number(text.size(), 4);
    pending_ += text;
}

void RecordEncoder::state(const platform::NameState &state) {
    number(state.identity.device, 8);
    number(state.identity.inode, 8);
    number(state.size, 8);
    // A time before the epoch is negative; its bit pattern passes through the unsigned cast and
    // the reader's cast back restores it.
    number(static_cast<std::uint64_t>(state.modifiedNs), 8);
    number(static_cast<std::uint64_t>(state.changedNs), 8);
}

void RecordEncoder::flushIfFull() {
    if (pending_.size() >= PIECE) {
        sum_ = addToSum(sum_, pending_);
        failed_ = !sink_(pending_) || failed_;
        pending_.clear();
    }
}

RecordReading readRecord(std::uint64_t size, const RecordSource &source, RecordHeader &header,
                         const std::function<void(RecordedFile &&)> &visit) {
    // LEAD is 8 and the checksum 8 more: sizes 0 to 7 cannot even name a format, 8 to 15 can name
    // one but hold no whole record, and from 16 on there is a body to read.
    if (size < LEAD) {
        return RecordReading::OtherFormat;
    }
    if (size < LEAD + CHECKSUM_SIZE) {
        // Room for the lead only: whatever it says, this is no whole record.
        std::string lead(LEAD, '\0');
        lead.resize(source(lead.data(), lead.size()));
        const bool record =
            lead.size() == LEAD && std::equal(MAGIC.begin(), MAGIC.end(), lead.begin()) &&
            numberOf(std::string_view(lead).substr(MAGIC.size())) == EXPORT_RECORD_FORMAT;
        return record ? RecordReading::Damaged : RecordReading::OtherFormat;
    }
    BodyReader in(source, size - CHECKSUM_SIZE);
    // The four magic bytes are read as one number and compared with MAGIC converted the same way.
    // A mismatch here means another format, while a failure further on means damage.
    const auto magic = in.number(MAGIC.size());
    const auto format = in.number(4);
    if (!magic || *magic != numberOf(std::string_view(MAGIC.data(), MAGIC.size())) ||
        format != EXPORT_RECORD_FORMAT) {
        return RecordReading::OtherFormat;
    }
    RecordHeader read;
    const auto writer = in.number(4);
    const auto device = in.number(8);
    const auto inode = in.number(8);
    if (!writer || !device || !inode || !in.text(read.sceneSource)) {
        return RecordReading::Damaged;
    }
    read.writer = static_cast<std::uint32_t>(*writer);
    read.exportFolder = {*device, *inode};
    const auto count = in.number(4);
    // Each file takes at least one byte, so a larger count is refused before the loop starts. The
    // bound is loose; a count that passes it but is still too high fails at the first field that
    // runs short.
    if (!count || *count > in.left()) {
        return RecordReading::Damaged;
    }
    read.files = static_cast<std::uint32_t>(*count);
    for (std::uint64_t index = 0; index < *count; ++index) {
        RecordedFile file;
        const auto kind = in.number(1);
        // The kind byte is 1 for an object and 2 for an image, as RecordEncoder::file writes it;
        // any other value counts as damage.
        if (!kind || (*kind != 1 && *kind != 2) || !in.text(file.destination) ||
            !in.state(file.source) || !in.state(file.written)) {
            return RecordReading::Damaged;
        }
        file.kind = *kind == 1 ? FileKind::Object : FileKind::Image;
        const auto references = in.number(4);
        if (!references || *references > in.left()) {
            return RecordReading::Damaged;
        }
        for (std::uint64_t at = 0; at < *references; ++at) {
            RecordedReference reference;
            if (!in.text(reference.reference) || !in.text(reference.written)) {
                return RecordReading::Damaged;
            }
            file.references.push_back(std::move(reference));
        }
        // Runs before the checksum is known, so the visitor may already hold files when the result
        // turns out to be Damaged, and must be able to discard them.
        visit(std::move(file));
    }
    std::string sum;
    // The order matters: left() being 0 shows that the files account for the entire body and that
    // sum() is complete, and only then are the checksum bytes next in the source.
    if (in.left() != 0 || !in.rest(sum, CHECKSUM_SIZE) || numberOf(sum) != in.sum()) {
        return RecordReading::Damaged;
    }
    // The caller's header is assigned on success alone; every earlier return leaves it as it was.
    header = std::move(read);
    return RecordReading::Read;
}

bool provesState(const platform::NameState &state, const RecordClock &clock) {
    // The + 1 makes the strict comparison below admit a time exactly the margin earlier. With a
    // clock of 5,000,000,000 ns, a file on another device passes at 3,000,000,000 and fails at
    // 3,000,000,001; on the same device 4,999,999,999 passes and an equal time fails.
    const std::int64_t before = state.identity.device == clock.device
                                    ? clock.modifiedNs
                                    : clock.modifiedNs - OTHER_CLOCK_MARGIN_NS + 1;
    return state.modifiedNs < before && state.changedNs < before;
}

} // namespace exporter
