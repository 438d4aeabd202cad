#include "platform/fault_injection.h"
#include "platform/native_file.h"
#include "platform/platform.h"

namespace platform {

TextReader::~TextReader() { close(); }

bool TextReader::open(std::string_view hostPath) {
    close();
    failed_ = false;
    if (detail::injectedFault(Operation::OpenRead))
        return false;
    file_ = detail::openNativeFile(hostPath, "rb");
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
        line.clear();
        return false;
    }
    return !line.empty();
}

void TextReader::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

TextWriter::~TextWriter() {
    if (file_ != nullptr)
        std::fclose(file_);
}

bool TextWriter::open(std::string_view hostPath) {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    failed_ = false;
    if (detail::injectedFault(Operation::OpenWrite))
        return false;
    file_ = detail::openNativeFile(hostPath, "wb");
    return file_ != nullptr;
}

bool TextWriter::write(std::string_view text) {
    if (file_ == nullptr || failed_)
        return false;
    if (detail::injectedFault(Operation::Write)) {
        failed_ = true;
        return false;
    }
    std::string converted;
    converted.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    if (std::fwrite(converted.data(), 1, converted.size(), file_) != converted.size())
        failed_ = true;
    return !failed_;
}

bool TextWriter::close() { return detail::closeNativeFile(file_, failed_); }

} // namespace platform
