// A fresh folder for one test, removed with everything in it when the test is done.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace testsupport {

// The whole content of a native file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path &native) {
    std::ifstream in(native, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zr-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        native_ = pattern;
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(native_, ignored);
    }

    // The folder, or a path relative to it, as a native path.
    const std::filesystem::path &native() const { return native_; }
    std::filesystem::path native(std::string_view relative) const { return native_ / relative; }

    // The folder, or a path relative to it, as the host reports paths ("Z:\...").
    std::string host(std::string_view relative = {}) const {
        return platform::toHostPath(relative.empty() ? native_.string()
                                                     : native(relative).string());
    }

    // Writes a file, creating its missing parent folders, and returns its native path.
    std::string write(std::string_view relative, std::string_view bytes) const {
        const std::filesystem::path file = native(relative);
        writeNative(file, bytes);
        return file.string();
    }

    static void writeNative(const std::filesystem::path &file, std::string_view bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::string read(std::string_view relative) const;

    bool exists(std::string_view relative) const {
        return std::filesystem::exists(native(relative));
    }

private:
    std::filesystem::path native_;
};

inline std::string TempFolder::read(std::string_view relative) const {
    return readFile(native(relative));
}

} // namespace testsupport
