// An export job aimed at a fresh folder under /tmp, with recording fakes of the host's monitor
// and message services, and helpers to make and read the files a test needs.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

namespace writer_test {

// Every monitor step and notice, as "step 1 \"Exporting Image Files\" \"Processing\"",
// "step 1 none none" or "error \"Abort\" none".
inline std::vector<std::string> &hostCalls() {
    // A static inside an inline function is one object for the whole test program, so calls pile
    // up across tests until SetUp clears them.
    static std::vector<std::string> calls;
    return calls;
}

inline std::string quoted(const char *text) {
    // Null gives a bare none, while an empty text gives a pair of quotes, so the two stay distinct
    // in the log.
    return text == nullptr ? "none" : "\"" + std::string(text) + "\"";
}

inline std::int32_t recordStep(MonitorHandle, std::int32_t increment, const char *caption1,
                               const char *caption2) {
    hostCalls().push_back("step " + std::to_string(increment) + " " + quoted(caption1) + " " +
                          quoted(caption2));
    return 0;
}

inline void recordInfo(const char *line1, const char *line2) {
    hostCalls().push_back("info " + quoted(line1) + " " + quoted(line2));
}

inline void recordError(const char *line1, const char *line2) {
    hostCalls().push_back("error " + quoted(line1) + " " + quoted(line2));
}

// Only the step entry is filled. Code under test that calls another monitor entry needs a fake for
// it here first.
inline const MonitorServices fakeMonitor{nullptr, recordStep, nullptr, nullptr};
inline const MessageServices fakeMessages{recordInfo, recordError};

inline std::string readFile(const std::filesystem::path &path) {
    // A file that cannot be opened reads as an empty string, so a test for absence has to ask the
    // file system instead.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path &path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line endings as given, and opening truncates, so a second call replaces
    // the earlier content.
    std::ofstream(path, std::ios::binary) << bytes;
}

// "a\nb" as the platform writes text: "a\r\nb".
inline std::string crlf(std::string_view text) {
    std::string result;
    for (const char c : text) {
        // Expects bare newlines: text that already has "\r\n" would come out as "\r\r\n".
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostCalls().clear();
        // Module state is global and outlives the fixture, so TearDown takes this pointer out
        // again.
        exporter::moduleState().services.messages = &fakeMessages;
        job.run.monitorServices = &fakeMonitor;
        job.paths.contentDir = host(content());
        job.paths.sceneName = "demo.zrs";
        job.paths.modifiedSceneName = "demo.zrs";
        // Comes last because aimAt builds the scene path from the modified scene name set above.
        aimAt(root_ / "export", "");
    }

    void TearDown() override { exporter::moduleState().services.messages = nullptr; }

    // The destinations the panel derives for an export directory and a project name.
    void aimAt(const std::filesystem::path &exportDir, const std::string &project) {
        // With project "proj" the scenes folder becomes <export>/scenes/proj; without one it is
        // <export>/scenes, with no trailing slash.
        const std::string sub = project.empty() ? "" : "/" + project;
        const std::string e = host(exportDir);
        job.choices.exportDirEdit = e;
        job.choices.projectNameEdit = project.empty() ? exporter::Text() : project;
        job.paths.hasExportDir = 1;
        job.paths.scenesDestDir = e + "/scenes" + sub;
        job.paths.objectsDestDir = e + "/objects" + sub;
        job.paths.imagesDestDir = e + "/images" + sub;
        job.paths.logsDestDir = e + "/logs" + sub;
        job.paths.objectsRelDir = "objects" + sub;
        job.paths.imagesRelDir = "images" + sub;
        // Reads scenesDestDir back, so it has to follow that assignment; the plan's copy below
        // depends on this one in turn.
        job.paths.modifiedScenePath = *job.paths.scenesDestDir + "/" + *job.paths.modifiedSceneName;
        job.plan.sceneName = *job.paths.modifiedSceneName;
        job.plan.scenePath = *job.paths.modifiedScenePath;
    }

    // Lists a file as the scan does; its source is made first unless it is to be missing.
    void listFile(exporter::FileKind kind, std::string_view reference, std::int32_t flag = 0) {
        const std::string source = exporter::resolveSourcePath(kind, reference, job.paths);
        const std::string name = exporter::destinationName(reference, 0);
        exporter::FileSet &set =
            kind == exporter::FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
        // Repeats the insertion with the next counter until no clash is reported. The plain name
        // is passed unchanged each time and the counter separately, so a second intro.avi clashes
        // at 0 and goes in at 1.
        for (std::int32_t counter = 0;; ++counter) {
            std::int32_t clash = 0;
            exporter::insertFile(set, source, name, counter, clash, kind, flag,
                                 job.plan.countOf(kind));
            if (clash == 0) {
                break;
            }
        }
    }

    // The job holds paths in host form, while the tests create and read files by native path.
    // Convert with this before storing a path in the job.
    static std::string host(const std::filesystem::path &native) {
        return platform::toHostPath(native.string());
    }

    std::filesystem::path content() const { return root_ / "content"; }
    std::filesystem::path exportDir() const { return root_ / "export"; }

    std::vector<std::string> errorHeadings() const {
        std::vector<std::string> headings;
        for (const exporter::ErrorEntry &entry : job.errors) {
            // Joined without a separator: the blank in "reference not relocated: Images\gone.tga"
            // is part of the entry itself.
            headings.push_back(entry.heading + entry.detail);
        }
        return headings;
    }

    // Must stay declared before root_, which is initialised from it. Members are destroyed in
    // reverse order, so the job is gone before the folder is removed.
    testsupport::TempFolder folder_;
    const std::filesystem::path root_ = folder_.native();
    exporter::ExportJob job;
};

} // namespace writer_test
