/*
 * Reads and writes text files through stdio streams, turning CR LF into a single newline on the
 * way in and each newline into CR LF on the way out. The reader hands out lines or bounded pieces;
 * false means the end or a failure, and failed_ tells which. The writer fills a WrittenFile, which
 * takes its destination's name only when close lands it. In both classes a failure sticks until
 * the next open.
 */
#include "platform/fault_injection.h"
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

namespace platform {
namespace {

// Writes count bytes to a stream; false unless all of them were written. Write and ShortWrite
// faults are injected here.
bool writeToStream(std::FILE *file, const void *data, std::size_t count) {
    if (detail::injectedFault(Operation::Write))
        return false;
    if (detail::injectedFault(Operation::ShortWrite)) {
        sys::fwrite(data, 1, count / 2, file);
        return false;
    }
    // With an item size of 1 the result is a byte count. An empty write succeeds without calling
    // fwrite.
    return count == 0 || sys::fwrite(data, 1, count, file) == count;
}

} // namespace

TextReader::~TextReader() { close(); }

bool TextReader::open(std::string_view hostPath) {
    close();
    failed_ = false;
    if (detail::injectedFault(Operation::OpenRead))
        return false;
    file_ = detail::openFileForReading(hostPath);
    return file_ != nullptr;
}

bool TextReader::readLine(std::string &line, bool &endedWithNewline) {
    line.clear();
    endedWithNewline = false;
    if (file_ == nullptr || failed_)
        return false;
    if (detail::injectedFault(Operation::Read)) {
        failed_ = true;
        return false;
    }
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c = 0;
    while ((c = std::getc(file_)) != EOF) {
        if (c == '\n') {
            // Only the CR right before the LF goes; any other stays in the line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            endedWithNewline = true;
            return true;
        }
        line += static_cast<char>(c);
    }
    // EOF also stands for a read error, and a line cut off by one must not pass for the last line.
    if (std::ferror(file_) != 0) {
        failed_ = true;
        line.clear();
        return false;
    }
    // For "a\nb" the calls give "a", then "b" with endedWithNewline false, then false.
    return !line.empty();
}

bool TextReader::readPiece(std::string &piece, std::size_t maxLength) {
    piece.clear();
    if (file_ == nullptr || failed_)
        return false;
    if (detail::injectedFault(Operation::Read)) {
        failed_ = true;
        return false;
    }
    int c = 0;
    // The length is tested first, so a full piece consumes no further character. A CR LF pair
    // counts as one and is never split: with maxLength 3, "ab\r\ncd" gives "ab\n", then "cd". A
    // maxLength of 0 returns false, just as the end does.
    while (piece.size() < maxLength && (c = std::getc(file_)) != EOF) {
        if (c == '\r') {
            // A CR is a newline only with the LF after it; otherwise the next character is
            // left for the rest of the piece.
            const int next = std::getc(file_);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, file_);
        }
        piece += static_cast<char>(c);
        if (c == '\n')
            return true;
    }
    if (std::ferror(file_) != 0) {
        failed_ = true;
        piece.clear();
        return false;
    }
    return !piece.empty();
}

void TextReader::close() {
    if (file_ != nullptr) {
        sys::fclose(file_);
        file_ = nullptr;
    }
}

TextWriter::~TextWriter() { discard(); }

bool TextWriter::open(std::string_view hostPath) {
    discard();
    failed_ = false;
    std::error_code error;
    file_ = WrittenFile::create(hostPath, error);
    stream_ = file_.stream();
    // Also covers a file that was created but got no stream.
    if (stream_ == nullptr)
        file_.discard();
    return stream_ != nullptr;
}

bool TextWriter::write(std::string_view text) {
    if (stream_ == nullptr || failed_)
        return false;
    converted_.clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        if (newline == std::string_view::npos) {
            converted_.append(text.substr(at));
            break;
        }
        // A CR already before the newline is kept, so "a\r\n" becomes "a\r\r\n"; callers pass bare
        // newlines.
        converted_.append(text.substr(at, newline - at)).append("\r\n");
        at = newline + 1;
    }
    if (!writeToStream(stream_, converted_.data(), converted_.size()))
        failed_ = true;
    return !failed_;
}

bool TextWriter::close() {
    if (stream_ == nullptr)
        return false;
    // file_ owns the stream and closes it, so this pointer is dropped first; a second close
    // returns false.
    stream_ = nullptr;
    if (failed_) {
        // Counted as the close of every written file is, landed or not.
        detail::injectedFault(Operation::Close);
        file_.discard();
        return false;
    }
    // land returns an error code, which is true when landing failed.
    if (file_.land())
        failed_ = true;
    return !failed_;
}

void TextWriter::discard() {
    stream_ = nullptr;
    file_.discard();
}

} // namespace platform
