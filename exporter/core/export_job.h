// The state of one export run, in records with one job each.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exporter/core/error_list.h"
#include "exporter/core/export_plan.h"
#include "exporter/core/export_record.h"
#include "exporter/core/file_set.h"
#include "host/zr_panels.h"
#include "host/zr_report.h"
#include "host/zr_services.h"

namespace exporter {

// A text the job may hold or not ("none").
using Text = std::optional<std::string>;

inline constexpr std::int32_t FAILED_STATUS = -90;

// What the user chose: the profile's values, the panel's entries and the delivery settings.
struct UserChoices {
    std::int32_t profileVersion = 1;
    Text localExportDir;
    Text projectName;
    Text login;
    Text password;
    Text siteHost;
    std::int32_t port = 21;
    Text exportDirEdit;
    Text projectNameEdit;
    std::int32_t deliveryEnabled = 0;
    Text siteHostEdit;
    Text loginEdit;
    Text passwordEdit;
    std::int32_t portEdit = 0;
};

// The folders and files the run reads and writes: the host's folders, then the export's
// folders and files, derived when the panel closes and fixed from then on.
struct JobPaths {
    Text profilePath;
    Text installDir;
    Text contentDir;
    Text tempDir;
    std::int32_t hasExportDir = 0;
    Text scenesDestDir;
    Text imagesDestDir;
    Text objectsDestDir;
    Text logsDestDir;
    Text imagesRelDir;
    Text objectsRelDir;
    Text uploadDir;
    Text jobParamPath;
    Text jobPagePath;
    std::int32_t sessionId = 0;
    Text sceneName;
    Text modifiedSceneName;
    Text modifiedScenePath;
    Text modHistLogPath;
    Text pluginsLogPath;
    Text errInfoLogPath;
    // The scene file being exported, as the host names it (the filename of its scene
    // information): a file the export reads, so never one it writes.
    Text sceneSourcePath;
};

// The scene's frame range, from the host's scene information: the frames the scan walks.
struct SceneFrames {
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    std::int32_t frameStep = 0;
};

// The host's services and handles the run holds while it runs.
struct RunHandles {
    const PanelServices *panelServices = nullptr;
    const MonitorServices *monitorServices = nullptr;
    MonitorHandle monitor = nullptr;
    MonitorHandle deliveryMonitor = nullptr;
    std::int32_t totalSteps = 1;
    // The host's report service, looked up once the preparation succeeded; null when the host
    // has none, and then the run reports nothing.
    const ExportReportServices *report = nullptr;
};

// The run's own files that it wrote, each with the bytes that landed: what the report's end
// tells.
struct OwnFilesWritten {
    std::optional<std::uint64_t> scene;
    std::optional<std::uint64_t> modHistLog;
    std::optional<std::uint64_t> pluginsLog;
    std::optional<std::uint64_t> errInfoLog;
};

// What the record this run leaves needs beyond the entries themselves (recorded).
struct RunRecord {
    // The host asked that every file be compared by content: no earlier record is read.
    bool compareContents = false;
    // The references each recorded object's rewrite relocated, with the text written for each.
    std::map<const FileNode *, std::vector<RecordedReference>> references;
};

// One export run, from the activation until its release at the end of the same activation:
// a record for each part of it. The job owns every text, set and error entry it holds.
struct ExportJob {
    UserChoices choices;
    JobPaths paths;
    SceneFrames frames;
    // What the export will do, made once the panel closes.
    ExportPlan plan;
    // The plug-ins the scene file names, found while the scene is written.
    PluginSet plugins;
    RunHandles run;
    OwnFilesWritten ownFiles;
    RunRecord record;
    // The panel ended because the user cancelled it (not because it could not be built).
    bool panelCancelled = false;
    // The error list in the order of addition, at most MAX_ERROR_ENTRIES; errorCount() is
    // its size.
    std::vector<ErrorEntry> errors;
    std::int32_t errorCount() const { return static_cast<std::int32_t>(errors.size()); }
};

// A new copy of a host text; none for a null pointer.
Text duplicateText(const char *text);

// The text of t, or the empty text for none.
inline const std::string &textOr(const Text &t) {
    static const std::string empty;
    return t ? *t : empty;
}

} // namespace exporter
