// A fresh native folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace testsupport {

class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string and afterwards holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zr-core-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        native_ = pattern;
    }
    // A copy would delete the folder in its destructor while the other object still uses it.
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    ~TempFolder() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(native_, ignored);
    }

    const std::filesystem::path &native() const { return native_; }
    // The folder, or a name inside it, as the host reports paths.
    std::string host(const std::string &name = {}) const {
        // Appending an empty name would add a trailing separator, so the bare folder is handled
        // apart.
        return platform::toHostPath(name.empty() ? native_.string() : (native_ / name).string());
    }

    void write(const std::string &name, const std::string &bytes) const {
        std::ofstream(native_ / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) const {
        // A missing file reads as empty; use exists() to tell the two apart.
        std::ifstream in(native_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(native_ / name); }

private:
    std::filesystem::path native_;
};

} // namespace testsupport
