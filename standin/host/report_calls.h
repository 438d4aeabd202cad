// The export report service ("ZR Export Report") as the stand-in host serves it: each call
// recorded as a copy of the exporter's record, so that a test can assert the exact calls a run
// made, and handed as it comes to whoever listens (zrhost's export, which tells the user).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/zr_report.h"

namespace standin {

// The words for the report's codes, as zrhost prints them: "image", "written", "land", ...
// The empty text for a code the report does not define.
std::string_view reportedKindName(std::int32_t kind);
std::string_view reportedOutcomeName(std::int32_t outcome);
std::string_view reportedRenameName(std::int32_t renamed); // empty for ZR_REPORT_NOT_RENAMED
std::string_view reportedStepName(std::int32_t step);
std::string_view reportedEndName(std::int32_t outcome);
std::string_view reportedRecordName(std::int32_t state); // "used", "damaged", ...

// Why a file was not written, in words: the system's reason for an error number, "source
// changed", or what is known for a failure without a cause (the host refused to save a working
// copy).
std::string reportedCause(std::int32_t kind, std::int32_t cause);

// One recorded call; texts the exporter passed as null pointers are none.
struct ReportCall {
    enum class Kind { File, Error, End, Record };
    Kind kind = Kind::File;

    // File: the ZR_REPORT_* codes, the texts and the bytes.
    std::int32_t fileKind = 0;
    std::int32_t outcome = 0; // of the file, or (End) of the run
    std::int32_t renamed = 0;
    std::int32_t step = 0;
    std::int32_t cause = 0;
    std::optional<std::string> reference;
    std::optional<std::string> source;
    std::optional<std::string> destination;
    std::uint64_t bytes = 0;

    // Error.
    std::int32_t severity = 0;
    std::int32_t category = 0;
    bool kept = false;
    std::optional<std::string> heading;
    std::optional<std::string> detail;
    std::optional<std::string> advice;

    // Record: what became of the earlier export's record (ZR_RECORD_*), its cause and path.
    std::int32_t recordState = 0;
    std::optional<std::string> recordPath;

    // End: the run's own files it wrote, each with its bytes.
    struct Written {
        std::string path;
        std::uint64_t bytes = 0;
        bool operator==(const Written &) const = default;
    };
    std::optional<Written> sceneFile;
    std::optional<Written> modHistLog;
    std::optional<Written> pluginsLog;
    std::optional<Written> errInfoLog;

    static ReportCall of(const ZrReportedFile &file);
    static ReportCall of(const ZrReportedError &error);
    static ReportCall of(const ZrReportedEnd &end);
    static ReportCall of(const ZrReportedRecord &record);
    bool operator==(const ReportCall &) const = default;
};

// file(image, written, "Images/a.tga", "Z:\c\Images\a.tga", "Z:\out\images\a.tga", 12)
//   with ", renamed: name clash" and ", failed: write, No space left on device" where they apply;
// error(3, 1, kept, "file not found: ", "Z:\...", "Z:\...")
// end(ended with errors, scene "Z:\..." 40, mod_hist.log "Z:\..." 310, ...)
// record(damaged, "Z:\out\logs\.zr-export-record"), with ", Permission denied" for a cause
std::string describe(const ReportCall &call);
std::ostream &operator<<(std::ostream &out, const ReportCall &call);

// Told of every call as it comes, on the host's thread; the records are the exporter's and are
// valid during the call only.
class ReportListener {
public:
    virtual ~ReportListener() = default;
    virtual void file(const ZrReportedFile &file) = 0;
    virtual void error(const ZrReportedError &error) = 0;
    virtual void end(const ZrReportedEnd &end) = 0;
    virtual void record(const ZrReportedRecord &) {}
};

} // namespace standin
