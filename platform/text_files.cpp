#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

#include <cerrno>

namespace platform {
namespace {

// Writes count bytes to a stream: 0 when all of them were written, else the errno value of the
// failure.
int writeToStream(std::FILE *file, const void *data, std::size_t count) {
    errno = 0;
    if (count == 0 || sys::fwrite(data, 1, count, file) == count)
        return 0;
    // A stream that takes fewer bytes and reports no error has met a full disk.
    return errno != 0 ? errno : ENOSPC;
}

} // namespace

TextReader::~TextReader() { close(); }

bool TextReader::open(std::string_view hostPath) {
    close();
    failed_ = false;
    error_ = 0;
    errno = 0;
    file_ = detail::openFileForReading(hostPath);
    // What is no regular file is not there for the export, as a missing file is not.
    if (file_ == nullptr)
        error_ = errno != 0 ? errno : ENOENT;
    return file_ != nullptr;
}

bool TextReader::readLine(std::string &line, bool &endedWithNewline) {
    line.clear();
    endedWithNewline = false;
    if (file_ == nullptr || failed_)
        return false;
    int c = 0;
    while ((c = std::getc(file_)) != EOF) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            endedWithNewline = true;
            return true;
        }
        line += static_cast<char>(c);
    }
    if (std::ferror(file_) != 0) {
        failed_ = true;
        error_ = errno != 0 ? errno : EIO;
        line.clear();
        return false;
    }
    return !line.empty();
}

bool TextReader::readPiece(std::string &piece, std::size_t maxLength) {
    piece.clear();
    if (file_ == nullptr || failed_)
        return false;
    int c = 0;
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
        error_ = errno != 0 ? errno : EIO;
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
    failure_ = {};
    bytesWritten_ = 0;
    std::error_code error;
    file_ = WrittenFile::create(hostPath, error);
    errno = 0;
    stream_ = file_.stream();
    if (stream_ == nullptr) {
        failure_ = {WriteStep::Create, error ? error.value() : errno != 0 ? errno : ENOMEM};
        file_.discard();
    }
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
        converted_.append(text.substr(at, newline - at)).append("\r\n");
        at = newline + 1;
    }
    if (const int error = writeToStream(stream_, converted_.data(), converted_.size())) {
        failed_ = true;
        failure_ = {WriteStep::Write, error};
    } else {
        bytesWritten_ += converted_.size();
    }
    return !failed_;
}

bool TextWriter::close() {
    if (stream_ == nullptr)
        return false;
    stream_ = nullptr;
    if (failed_) {
        file_.discard();
        return false;
    }
    if (const std::error_code error = file_.land()) {
        failed_ = true;
        failure_ = {WriteStep::Land, error.value()};
    }
    return !failed_;
}

void TextWriter::discard() {
    stream_ = nullptr;
    file_.discard();
}

} // namespace platform
