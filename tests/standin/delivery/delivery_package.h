// A scene exported in code into a package to deliver, and zrhost deliver run on it in the
// test's own process, as a user runs it: the password in the environment or a netrc under a
// HOME of the test's own, never on a command line.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standin/delivery/content_key.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace delivery_test {

inline constexpr const char *PASSWORD = "Pw-7f3c9e-only-in-tests";
inline constexpr const char *PASSWORD_VARIABLE = "ZRHOST_DELIVERY_PASSWORD";

// The environment a delivery runs in: HOME is the test's own folder, so no netrc of the
// machine's user is read, and the password variable is set or not; both restored at the end.
class DeliveryEnvironment {
public:
    explicit DeliveryEnvironment(const std::filesystem::path &home) {
        for (const char *name : {"HOME", PASSWORD_VARIABLE}) {
            const char *value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        setPassword(PASSWORD);
    }
    ~DeliveryEnvironment() {
        for (const auto &[name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    static void setPassword(const std::optional<std::string> &password) {
        if (password) {
            ::setenv(PASSWORD_VARIABLE, password->c_str(), 1);
        } else {
            ::unsetenv(PASSWORD_VARIABLE);
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// The store name of a file's bytes.
inline std::string storeNameOf(const std::filesystem::path &file) {
    const auto hashed = zrhost::delivery::hashFile(file.string());
    return std::get<zrhost::delivery::HashedFile>(hashed).key.storeName();
}

// Every regular file under a folder, by its path relative to it.
inline std::map<std::string, std::string> filesUnder(const std::filesystem::path &folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) {
            files[std::filesystem::relative(it->path(), folder).string()] =
                testsupport::readFile(it->path());
        }
    }
    return files;
}

// A scene of two images, an object and a null object, exported into out/ in project demo.
class DeliveryPackage {
public:
    explicit DeliveryPackage(const testsupport::TempFolder &folder, std::string scene = "shot",
                             std::string out = "out")
        : folder_(folder), scene_(std::move(scene)), out_(std::move(out)) {
        std::filesystem::create_directories(folder_.native("install"));
        std::filesystem::create_directories(folder_.native("temp"));
        writeSource("images/wood.tga", "wood texture shared by every shot");
        writeSource("images/" + scene_ + "-sky.tga", "sky of " + scene_);
        writeSource("objects/box.zrob", std::string("FORM\0\0\0\x04ZROB", 12));
        images_ = {"images/" + scene_ + "-sky.tga", "images/wood.tga"};
    }

    void writeSource(const std::string &relative, const std::string &bytes) const {
        folder_.write("content/" + relative, bytes);
    }
    void addImage(const std::string &relative) { images_.push_back(relative); }

    std::string scenePath() const {
        return folder_.native("content/scenes/" + scene_ + ".zrs").string();
    }
    std::filesystem::path exportFolder() const { return folder_.native(out_); }

    // Writes the scene and exports it; the export's outcome.
    testsupport::Outcome exportIt() const {
        std::string text = "FrameRange 1 60\nLoadObject objects/box.zrob\nNullObject Pivot\n";
        for (const std::string &image : images_) {
            text += "BGImage " + image + "\n";
        }
        folder_.write("content/scenes/" + scene_ + ".zrs", text);
        return testsupport::runZrhost({"export", scenePath(), "--quiet", "--to",
                                       exportFolder().string(), "--project", "demo", "--install",
                                       folder_.native("install").string(), "--temp",
                                       folder_.native("temp").string()});
    }

    // The arguments of a delivery of this package, extra ones after them.
    std::vector<std::string> deliverArguments(const std::string &site,
                                              const std::vector<std::string> &extra = {}) const {
        std::vector<std::string> words = {"deliver",   scenePath(),
                                          "--to",      exportFolder().string(),
                                          "--project", "demo",
                                          "--install", folder_.native("install").string(),
                                          "--temp",    folder_.native("temp").string(),
                                          "--site",    site};
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    }

private:
    const testsupport::TempFolder &folder_;
    std::string scene_;
    std::string out_;
    std::vector<std::string> images_;
};

} // namespace delivery_test
