#include "exporter/panel/panel_choices.h"

#include <string>

#include "exporter/core/export_job.h"
#include "exporter/panel/control_values.h"
#include "exporter/panel/export_panel_controls.h"

namespace exporter {
namespace {

bool endsWithSlash(const std::string &text) {
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// A trailing slash goes, unless the text is too short to be more than a drive or a root.
void dropTrailingSlash(std::string &text) {
    if (text.size() > 2 && endsWithSlash(text)) {
        text.pop_back();
    }
}

bool isOnlyDots(const std::string &text) {
    return !text.empty() && text.find_first_not_of('.') == std::string::npos;
}

// The sub-folder every destination gets for the project: "/" and the name, or nothing without
// a name. The name is one folder inside the export folder: separators that end it go, as a
// folder path's would ("a/" is the folder a), then blanks, separators and drive colons become
// underscores, and a name of dots alone (which would climb out of it or stay in place) is one
// underscore.
std::string projectSubFolder(ExportJob &job) {
    if (!job.choices.projectNameEdit) {
        return {};
    }
    std::string &name = *job.choices.projectNameEdit;
    while (endsWithSlash(name)) {
        name.pop_back();
    }
    if (name.empty()) {
        return {};
    }
    for (char &c : name) {
        if (c == ' ' || c == '\\' || c == '/' || c == ':') {
            c = '_';
        }
    }
    if (isOnlyDots(name)) {
        name = "_";
    }
    return name == "(null)" ? std::string() : "/" + name;
}

void deriveDestinations(const std::string &subFolder, ExportJob &job) {
    if (job.choices.exportDirEdit) {
        dropTrailingSlash(*job.choices.exportDirEdit);
    }
    const std::string &exportDir = textOr(job.choices.exportDirEdit);
    if (exportDir.empty()) {
        job.paths.hasExportDir = 0;
        return;
    }
    job.paths.hasExportDir = 1;
    job.paths.scenesDestDir = exportDir + "/scenes" + subFolder;
    job.paths.objectsDestDir = exportDir + "/objects" + subFolder;
    job.paths.imagesDestDir = exportDir + "/images" + subFolder;
    job.paths.logsDestDir = exportDir + "/logs" + subFolder;
    job.paths.objectsRelDir = "objects" + subFolder;
    job.paths.imagesRelDir = "images" + subFolder;
    job.paths.modifiedScenePath =
        *job.paths.scenesDestDir + "/" + textOr(job.paths.modifiedSceneName);
    job.paths.jobParamPath = *job.paths.logsDestDir + "/joblog";
    job.paths.jobPagePath = *job.paths.jobParamPath + ".html";
}

} // namespace

void deriveDestinationFolders(ExportJob &job) { deriveDestinations(projectSubFolder(job), job); }

namespace {

void readDeliveryValues(const ExportPanelControls &controls, UserChoices &choices) {
    if (choices.deliveryEnabled == 0) {
        return;
    }
    choices.deliveryEnabled = 1;
    choices.siteHostEdit = readText(controls.siteField);
    choices.portEdit = readPixels(controls.portField, CA_VALUE);
    choices.loginEdit = readText(controls.loginField);
    choices.passwordEdit = readText(controls.passwordField);
}

} // namespace

void readPanelChoices(const ExportPanelControls &controls) {
    ExportJob &job = controls.job;
    job.choices.deliveryEnabled = readInteger(controls.deliveryToggle, CA_VALUE) != 0 ? 1 : 0;
    std::string projectName = readText(controls.projectNameField);
    job.choices.projectNameEdit = projectName.empty() ? Text() : Text(std::move(projectName));
    deriveDestinationFolders(job);
    readDeliveryValues(controls, job.choices);
}

} // namespace exporter
