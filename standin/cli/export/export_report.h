// What one export run told zrhost through the exporter's report service, gathered as the calls
// come: the counts, the bytes it wrote, the missing files and failed writes to name on stderr,
// how it ended and the scene and logs it wrote; for --json every file and error as well. zrhost
// tells the user this and what it checked itself, never more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/zr_report.h"
#include "standin/cli/plan/planned_file_records.h"
#include "standin/host/report_calls.h"

namespace zrhost {

// The lines printed before the rest is left to the logs.
inline constexpr std::size_t PROBLEM_LINE_LIMIT = 20;

// What err_info.log can hold: the exporter's error list keeps no more.
inline constexpr int ERR_INFO_LOG_ENTRIES = 4096;

struct MissingFile {
    bool object = false;
    std::string reference; // as the host reported it (a frame: its sequence's reference)
    std::string path;      // native; where it was looked for
};

// What a line on stderr tells of a failed write: the native path and the system's reason
// ("PATH: REASON"), or for a source that changed while it was copied, that source as well.
struct FailedWrite {
    std::string text;
};

// An error entry as the run made it.
struct ReportedError {
    std::string heading;
    std::string detail;
    std::string advice;
};

class ExportReport : public standin::ReportListener {
public:
    // Every file and error is kept for --json only: a run may report a hundred thousand.
    explicit ExportReport(bool keepEveryFile) : keepEveryFile_(keepEveryFile) {}

    // The host's own reason for its last failed scene save (an errno value, 0 for none): the
    // run knows only that the host did not save its working copy, the host knows why.
    void explainSceneSaves(std::function<int()> saveError) { saveError_ = std::move(saveError); }

    void file(const ZrReportedFile &file) override;
    void error(const ZrReportedError &error) override;
    void end(const ZrReportedEnd &end) override;
    void record(const ZrReportedRecord &record) override;

    // The counts so far, and once the run ended, all of them.
    int objectsWritten() const { return objectsWritten_; }
    int imagesWritten() const { return imagesWritten_; } // frames and clips count as images
    int written() const { return objectsWritten_ + imagesWritten_; }
    int unchanged() const { return unchanged_; }
    int nullObjects() const { return nullObjects_; }
    int missing() const { return missingCount_; }
    int found() const { return found_; } // planned files neither missing nor null objects
    int errors() const { return errors_; }
    // Of the files and of the scene and logs, as the end tells them.
    std::uint64_t bytesWritten() const { return bytesWritten_; }

    bool ended() const { return endOutcome_.has_value(); }
    std::optional<std::int32_t> endOutcome() const { return endOutcome_; }
    // Native paths, lexically normal; none when the run did not write it.
    const std::optional<std::string> &sceneFile() const { return sceneFile_; }
    const std::optional<std::string> &errInfoLog() const { return errInfoLog_; }
    bool wroteLogs() const { return wroteLogs_; }
    // When the record an earlier export left was there but proved nothing: where it lies and
    // why ("PATH: its checksum fails, or it is cut short").
    const std::optional<std::string> &recordNotUsed() const { return recordNotUsed_; }

    // The first PROBLEM_LINE_LIMIT missing files, objects first, each in the order the run
    // entered them as errors (the order the scan met them); the first failed writes in the
    // order reported.
    std::vector<MissingFile> missingFiles() const;
    const std::vector<FailedWrite> &failedWrites() const { return failedWrites_; }
    int failedWriteCount() const { return failedWriteCount_; }

    // --json: every planned file as a record with its outcome, objects then images, each in
    // set order; every error the run made.
    const ListedFiles &objects() const { return objects_; }
    const ListedFiles &images() const { return images_; }
    const std::vector<ReportedError> &errorEntries() const { return errorEntries_; }

private:
    bool keepEveryFile_;
    std::function<int()> saveError_;
    int objectsWritten_ = 0;
    int imagesWritten_ = 0;
    int unchanged_ = 0;
    int nullObjects_ = 0;
    int missingCount_ = 0;
    int found_ = 0;
    int errors_ = 0;
    std::uint64_t bytesWritten_ = 0;
    std::optional<std::int32_t> endOutcome_;
    std::optional<std::string> sceneFile_;
    std::optional<std::string> errInfoLog_;
    bool wroteLogs_ = false;
    std::optional<std::string> recordNotUsed_;

    // The sources of the first missing files, as their errors named them (host paths), and
    // each one's file once its call came.
    struct Missing {
        bool object = false;
        std::string source;
        std::optional<MissingFile> file;
    };
    std::vector<Missing> firstMissing_;
    std::vector<FailedWrite> failedWrites_;
    int failedWriteCount_ = 0;

    ListedFiles objects_;
    ListedFiles images_;
    std::vector<ReportedError> errorEntries_;
};

// What a plain progress line adds for the file of a report call: " (missing)",
// " (as NEW_NAME)", " (not written: REASON)", or nothing.
std::string progressNote(const ZrReportedFile &file);

} // namespace zrhost
