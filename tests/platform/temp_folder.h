// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"

// Gives each test deriving from it its own folder, reached by host path for the platform calls and
// by native path for raw bytes that bypass them.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/zr-platform-XXXXXX";
        // mkdtemp overwrites the X's in place, so pattern holds the real name only after this
        // call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        native_ = pattern;
    }

    void TearDown() override {
        platform::clearFaults();
        std::filesystem::remove_all(native_);
    }

    // The host path of name inside the folder.
    std::string hostPath(std::string_view name) const {
        // Only the folder is converted; name is appended as given.
        return platform::toHostPath(native_.string()) + "\\" + std::string(name);
    }

    std::filesystem::path nativePath(std::string_view name) const { return native_ / name; }

    void writeBytes(std::string_view name, std::string_view bytes) const {
        std::ofstream out(nativePath(name), std::ios::binary);
        out << bytes;
    }

    std::string readBytes(std::string_view name) const {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        std::ifstream in(nativePath(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path native_;
};
