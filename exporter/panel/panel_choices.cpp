#include "exporter/panel/panel_choices.h"

#include <string>

#include "exporter/core/export_job.h"
#include "exporter/panel/control_values.h"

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
    if (!job.projectNameEdit) {
        return {};
    }
    std::string &name = *job.projectNameEdit;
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
    if (job.exportDirEdit) {
        dropTrailingSlash(*job.exportDirEdit);
    }
    const std::string &exportDir = textOr(job.exportDirEdit);
    if (exportDir.empty()) {
        job.hasExportDir = 0;
        return;
    }
    job.hasExportDir = 1;
    job.scenesDestDir = exportDir + "/scenes" + subFolder;
    job.objectsDestDir = exportDir + "/objects" + subFolder;
    job.imagesDestDir = exportDir + "/images" + subFolder;
    job.logsDestDir = exportDir + "/logs" + subFolder;
    job.objectsRelDir = "objects" + subFolder;
    job.imagesRelDir = "images" + subFolder;
    job.modifiedScenePath = *job.scenesDestDir + "/" + textOr(job.modifiedSceneName);
    job.jobParamPath = *job.logsDestDir + "/joblog";
    job.jobPagePath = *job.jobParamPath + ".html";
}

} // namespace

void deriveDestinationFolders(ExportJob &job) { deriveDestinations(projectSubFolder(job), job); }

namespace {

void readDeliveryValues(ExportJob &job) {
    if (job.deliveryEnabled == 0) {
        return;
    }
    job.deliveryEnabled = 1;
    job.siteHostEdit = readText(job.siteField);
    job.portEdit = readPixels(job.portField, CA_VALUE);
    job.loginEdit = readText(job.loginField);
    job.passwordEdit = readText(job.passwordField);
}

} // namespace

void readPanelChoices(ExportJob &job) {
    job.deliveryEnabled = readInteger(job.deliveryToggle, CA_VALUE) != 0 ? 1 : 0;
    std::string projectName = readText(job.projectNameField);
    job.projectNameEdit = projectName.empty() ? Text() : Text(std::move(projectName));
    deriveDestinationFolders(job);
    readDeliveryValues(job);
}

} // namespace exporter
