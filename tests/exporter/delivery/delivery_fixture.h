// A content tree in a fresh /tmp folder, an ExportJob pointing into it, and recording fakes
// for the message and monitor services and the transport.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/delivery/transport.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

namespace delivery_test {

// One call of a host service, captions of none written as "(none)".
struct Call {
    // The whole call, name and arguments, is flattened into one string, so a single comparison
    // covers both and a failed expectation prints it readably through operator<<.
    std::string what;
    bool operator==(const Call &) const = default;
};
inline std::ostream &operator<<(std::ostream &out, const Call &call) { return out << call.what; }

// Turns the null pointer into a visible word, because building a std::string from null is
// undefined. An empty caption stays empty, so a test can tell the two apart.
inline std::string captionOf(const char *text) { return text == nullptr ? "(none)" : text; }

// The host's C tables record into whichever fixture is running.
inline std::vector<Call> *recordedMessages = nullptr;
// Both pointers are valid between SetUp and TearDown of the running fixture; a recorder called
// outside that span would dereference null.
inline std::vector<Call> *recordedSteps = nullptr;

// Errors and infos go into one list with a leading word for the kind, so a test also checks the
// order in which both kinds appeared.
inline void recordError(const char *line1, const char *line2) {
    recordedMessages->push_back({"error " + captionOf(line1) + " / " + captionOf(line2)});
}
inline void recordInfo(const char *line1, const char *line2) {
    recordedMessages->push_back({"info " + captionOf(line1) + " / " + captionOf(line2)});
}
// ADD_FAILURE marks the test as failed but does not stop it, so the null handle is still returned
// and the delivery runs on.
inline MonitorHandle unexpectedOpen(int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                                    const char *) {
    ADD_FAILURE() << "the delivery opens no monitor";
    return nullptr;
}
// The handle is a made-up number that is compared but not dereferenced. An increment of 1 with two
// null captions is recorded as "1 (none) | (none)".
inline int32_t recordStep(MonitorHandle monitor, int32_t increment, const char *caption1,
                          const char *caption2) {
    EXPECT_EQ(monitor, reinterpret_cast<MonitorHandle>(0x5157));
    recordedSteps->push_back(
        {std::to_string(increment) + " " + captionOf(caption1) + " | " + captionOf(caption2)});
    return 0;
}
inline void unexpectedSetting(MonitorHandle, int32_t, int32_t, int32_t, int32_t) {
    ADD_FAILURE() << "the delivery changes no monitor setting";
}
inline void unexpectedClose(MonitorHandle) { ADD_FAILURE() << "the delivery closes no monitor"; }

// Initialised by position: the functions must stand in the order of the members of the table, here
// info before error.
inline constexpr MessageServices RECORDING_MESSAGES = {recordInfo, recordError};
inline constexpr MonitorServices RECORDING_MONITOR = {unexpectedOpen, recordStep, unexpectedSetting,
                                                      unexpectedClose};

// Accepts everything unless told otherwise; records every call.
class RecordingTransport final : public exporter::Transport {
public:
    std::vector<Call> calls;
    // Zero means success. The tests expect a connection whose startup gave another value not to be
    // shut down.
    std::int32_t startupResult = 0;
    std::int32_t locateResult = 0;
    // The login result. The tests expect 7 to count as a session, and both 0 and -2 to count as a
    // failed login.
    std::int32_t session = 7;
    std::string givenUploadDir = "/jobs/42";
    // Full host paths as hostPath builds them. The lookup compares the whole path, so a bare file
    // name in here would match nothing.
    std::set<std::string> refused;

    std::int32_t netStartup() override {
        calls.push_back({"startup"});
        return startupResult;
    }
    // The reply must arrive empty, so nothing left from an earlier attempt can leak in. It is
    // filled even when locateResult reports a failure, so the caller has to go by the result and
    // not by the text.
    std::int32_t netLocateSite(const std::string &url, std::string &siteReply) override {
        EXPECT_TRUE(siteReply.empty());
        calls.push_back({"locate " + url});
        siteReply = "reply-of-site";
        return locateResult;
    }
    // The site's reply becomes part of the recorded text, which proves that the delivery hands on
    // exactly what netLocateSite gave it. The upload folder is set whatever the session value is.
    std::int32_t netLogin(const std::string &login, const std::string &password,
                          const std::string &siteReply, std::int32_t port,
                          std::string &uploadDir) override {
        EXPECT_TRUE(uploadDir.empty());
        calls.push_back(
            {"login " + login + " " + password + " " + siteReply + " " + std::to_string(port)});
        uploadDir = givenUploadDir;
        return session;
    }
    // The call is recorded before the refusal is decided, so a refused file still shows up among
    // the calls; a file the delivery did not offer leaves no trace.
    std::int32_t netUploadFile(const std::string &uploadDir, const std::string &path) override {
        calls.push_back({"upload " + uploadDir + " " + path});
        return refused.count(path) != 0 ? 1 : 0;
    }
    void netShutdown() override { calls.push_back({"shutdown"}); }
};

class DeliveryFixture : public ::testing::Test {
protected:
    // Prepares a job that can be delivered as it stands: folders, recorders, services, panel
    // choices and the files a delivery sends besides its sets. Tests then change single values to
    // reach the case they want.
    void SetUp() override {
        root_ = folder_.host();
        for (const char *folder : {"scenes", "objects", "images", "logs"}) {
            std::filesystem::create_directory(native_ / folder);
        }
        // The recorders write through these pointers into members of this fixture, so they have to
        // be set before any code under test can call a service.
        recordedMessages = &messages;
        recordedSteps = &steps;
        // The message table sits in state shared by the whole process, unlike the monitor table,
        // which belongs to this job. TearDown therefore has to take it out again.
        exporter::moduleState().services.messages = &RECORDING_MESSAGES;
        job.run.monitorServices = &RECORDING_MONITOR;
        // The same number recordStep expects, so a step sent to any other monitor fails the test.
        job.run.deliveryMonitor = reinterpret_cast<MonitorHandle>(0x5157);
        job.choices.siteHostEdit = "";
        job.choices.loginEdit = "renderer";
        job.choices.passwordEdit = "s3cret-pw";
        job.choices.portEdit = 2121;
        job.frames.firstFrame = 1;
        job.frames.lastFrame = 60;
        job.paths.objectsDestDir = hostPath("objects");
        job.paths.imagesDestDir = hostPath("images");
        // Paths in the job have the host's form with backslashes, while the fixture itself reaches
        // the same files through native_ with forward slashes.
        job.paths.modifiedScenePath = hostPath("scenes\\shot.zsc");
        job.plan.scenePath = *job.paths.modifiedScenePath;
        job.paths.modHistLogPath = hostPath("logs\\mod_hist.log");
        job.paths.pluginsLogPath = hostPath("logs\\plugins.log");
        job.paths.errInfoLogPath = hostPath("logs\\err_info.log");
        // The two job files are named here but not created, so their presence after a run shows
        // that the delivery wrote them.
        job.paths.jobParamPath = hostPath("logs\\joblog");
        job.paths.jobPagePath = hostPath("logs\\joblog.html");
        for (const char *file :
             {"scenes/shot.zsc", "logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}) {
            writeBytes(file, "x");
        }
    }

    // Messages and steps die with the fixture, so the process-wide pointers are cleared first and
    // the next test starts without dangling ones.
    void TearDown() override {
        exporter::moduleState().services.messages = nullptr;
        recordedMessages = nullptr;
        recordedSteps = nullptr;
    }

    std::string hostPath(std::string_view relative) const {
        return root_ + "\\" + std::string(relative);
    }

    // Replaces the file if it exists; its folder has to exist already. Binary mode keeps line ends
    // exactly as given.
    void writeBytes(std::string_view relative, std::string_view bytes) const {
        std::ofstream(native_ / relative, std::ios::binary) << bytes;
    }

    // A file that cannot be opened yields an empty string instead of an error, which lets a caller
    // read files that a failed run did not write. Use exists() to tell a missing file from an
    // empty one.
    std::string readBytes(std::string_view relative) const {
        std::ifstream in(native_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    bool exists(std::string_view relative) const {
        return std::filesystem::exists(native_ / relative);
    }

    // Enters a file (relative path written with backslashes, in the folder of its kind) into a
    // plain search tree by key, as the sets order their files; the file is created unless it is
    // a null object or meant to be missing.
    enum class OnDisk { Present, Missing, NullObject };
    void addFile(exporter::FileSet &set, std::string_view relative, OnDisk onDisk) {
        std::string nativeRelative(relative);
        std::replace(nativeRelative.begin(), nativeRelative.end(), '\\', '/');
        auto node = std::make_unique<exporter::FileNode>();
        node->fileName = std::filesystem::path(nativeRelative).filename().string();
        node->isNullObject = onDisk == OnDisk::NullObject ? 1 : 0;
        if (onDisk == OnDisk::Present) {
            writeBytes(nativeRelative, "data");
        }
        exporter::FileSet *slot = &set;
        while (*slot != nullptr) {
            slot =
                exporter::keyOf(*node) < exporter::keyOf(**slot) ? &(*slot)->left : &(*slot)->right;
        }
        *slot = std::move(node);
    }

    // Has to be declared before native_, whose initialiser reads it; members are initialised in
    // the order of their declaration.
    testsupport::TempFolder folder_;
    const std::filesystem::path native_ = folder_.native();
    std::string root_;
    exporter::ExportJob job;
    std::vector<Call> messages;
    std::vector<Call> steps;
};

} // namespace delivery_test
