// What the run tells the host's report service ("ZR Export Report"), when the host has one: a
// call per planned file, per error entry and at the end, each from the host's thread. Without
// the service every function here does nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "exporter/core/file_set.h"
#include "host/zr_module.h"
#include "host/zr_report.h"
#include "platform/platform.h"

namespace exporter {

struct ErrorEntry;
struct ExportJob;
struct RunHandles;

// The service the host answers to its name, when it is exactly this exporter's record (magic,
// version and size all match); null otherwise, so that a foreign record is never called.
const ExportReportServices *lookUpReport(GlobalLookup lookup);

// What became of a file the run meant to write.
struct FileFate {
    std::int32_t outcome = ZR_REPORT_NOT_WRITTEN;
    std::uint64_t bytes = 0; // of the file that landed
    platform::WriteFailure failure;
    bool sourceChanged = false; // the failure's cause: the source changed while it was read
};

// The fate of one planned file, found or not: its kind, the reference the host reported it by,
// its source and destination, and why it was renamed.
void reportPlannedFile(const ExportJob &job, const FileNode &node, FileKind kind,
                       const FileFate &fate);

// A planned file the run did not get to write (a missing file, a null object, a file already
// where it goes are told as such).
void reportUnwrittenPlannedFile(const ExportJob &job, const FileNode &node, FileKind kind);

// One of the run's own files (ZR_REPORT_SCENE, _WORKING_COPY, _LOG, _PROFILE) that it could not
// write; cause is an errno value, ZR_REPORT_NO_CAUSE or ZR_REPORT_SOURCE_CHANGED.
void reportOwnFileNotWritten(const RunHandles &run, std::int32_t kind, std::string_view destination,
                             std::int32_t step, std::int32_t cause);
void reportOwnFileNotWritten(const RunHandles &run, std::int32_t kind, std::string_view destination,
                             const platform::WriteFailure &failure);

// What became of the earlier export's record (ZR_RECORD_*), and where it was looked for.
void reportRecord(const RunHandles &run, std::int32_t state, std::int32_t cause,
                  std::string_view path);

// An error entry the run made; kept tells whether the error list had room for it.
void reportError(const RunHandles &run, const ErrorEntry &entry, bool kept);

// The end of a run whose preparation succeeded: how it ended (ZR_REPORT_COMPLETED, ...) and the
// run's own files it wrote.
void reportEnd(const ExportJob &job, std::int32_t outcome);

// The report's step for the platform's.
std::int32_t reportedStep(platform::WriteStep step);

} // namespace exporter
