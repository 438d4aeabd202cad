// The Change button's handler: the host's file requester picks the export content directory.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/panel/control_values.h"
#include "exporter/panel/export_panel.h"
#include "exporter/panel/export_panel_controls.h"

namespace exporter {
namespace {

// The requester opens where the user chose before in this run, or else in the temporary
// directory.
std::string requesterStart(const ExportJob &job) {
    // The earlier choice is read back from the job's exportDirEdit, so the requester reopens on
    // what the panel shows at that moment.
    const ModuleState &state = moduleState();
    if (state.chosenBefore != 0) {
        return textOr(job.choices.exportDirEdit);
    }
    if (job.paths.tempDir) {
        return *job.paths.tempDir;
    }
    if (const char *hostTemp = state.services.directoryPath(ZR_DIRECTORY_TEMP);
        hostTemp != nullptr) {
        return hostTemp;
    }
    return "C:\\Temp";
}

// Turns the requester's answer into a directory. A drive path such as "D:/out" is taken as it
// stands, an empty or "(null)" answer gives the temporary directory (which may be none), and
// anything else is put under contentDir: "shots" with contentDir "C:/work" becomes
// "C:/work/shots".
Text chosenDirectory(const std::string &answer, const ExportJob &job) {
    if (answer.size() > 1 && answer[1] == ':') {
        return answer;
    }
    if (answer.empty() || answer.starts_with("(null)")) {
        return job.paths.tempDir;
    }
    return textOr(job.paths.contentDir) + "/" + answer;
}

void fillBuffer(std::array<char, ZR_REQUEST_BUFFER_LENGTH> &buffer, const std::string &text) {
    // One byte is kept back for the terminator, so a longer text is cut to fit.
    const std::size_t length = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

// Clears the busy flag when the requester is done, however the handler ends.
class RequesterOpen {
public:
    RequesterOpen() { moduleState().requesterBusy = 1; }
    RequesterOpen(const RequesterOpen &) = delete;
    RequesterOpen &operator=(const RequesterOpen &) = delete;
    ~RequesterOpen() { moduleState().requesterBusy = 0; }
};

} // namespace

std::int32_t chooseContentDirectory(ControlRecord *, ExportPanelControls &controls) {
    ExportJob &job = controls.job;
    ModuleState &state = moduleState();
    // A press while the requester is open changes nothing and does not open a second one.
    if (state.requesterBusy != 0) {
        return 1;
    }
    {
        const RequesterOpen requester;
        std::array<char, ZR_REQUEST_BUFFER_LENGTH> name{};
        std::array<char, ZR_REQUEST_BUFFER_LENGTH> path{};
        std::array<char, ZR_REQUEST_BUFFER_LENGTH> fullName{};
        fillBuffer(name, "(none)");
        const std::string start = requesterStart(job);
        fillBuffer(path, start);
        fillBuffer(fullName, start);
        if (state.services.fileRequest("Select Export 'Content Directory'", name.data(),
                                       path.data(), fullName.data(),
                                       ZR_REQUEST_BUFFER_LENGTH) != 0) {
            state.chosenBefore = 1;
            // Ends the text within the buffer even if the host filled it to the last byte, since
            // it is read as a C string next.
            path.back() = '\0';
            job.choices.exportDirEdit = chosenDirectory(path.data(), job);
        }
    }
    // Cancelling before any choice leaves the field alone. After an earlier choice, cancelling
    // writes the unchanged path again and returns 1.
    if (state.chosenBefore == 0) {
        return 0;
    }
    writeText(controls.contentPathInfo, job.choices.exportDirEdit);
    return 1;
}

} // namespace exporter
