/*
 * Fills the job record for one export run and empties it again afterwards. Preparation runs in a
 * fixed order: the record is reset, the host services are looked up, the scene name is checked,
 * then scene data and host directories are taken over. The later steps read the service pointers
 * without testing them, so they may run only after the lookup has succeeded. Those pointers are
 * split between the job's run handles and the module state, and release leaves the module state
 * untouched.
 */
#include "exporter/core/job_preparation.h"

#include <array>
#include <string>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "platform/platform.h"

namespace exporter {
namespace {

// The cast is unchecked, so Service has to be the type the host publishes under that name.
template <typename Service> Service lookUp(GlobalLookup lookup, const char *name) {
    return reinterpret_cast<Service>(lookup(name, 0));
}

// False after telling the user, where the missing service allows it.
bool lookUpServices(GlobalLookup lookup, ExportJob &job) {
    HostServices &services = moduleState().services;
    // Cleared first, so a lookup that stops halfway leaves null instead of pointers from an
    // earlier run.
    services = HostServices{};

    job.run.monitorServices = lookUp<const MonitorServices *>(lookup, ZR_SERVICE_MONITOR);
    if (job.run.monitorServices == nullptr) {
        return false;
    }
    // Looked up before the remaining services because their failure notices go through it. A
    // missing monitor or message service therefore ends the preparation without a notice.
    services.messages = lookUp<const MessageServices *>(lookup, ZR_SERVICE_MESSAGES);
    if (services.messages == nullptr) {
        return false;
    }
    job.run.panelServices = lookUp<const PanelServices *>(lookup, ZR_SERVICE_PANELS);
    if (job.run.panelServices == nullptr) {
        services.messages->errorMessage("Unable to activate ZRPanelServices",
                                        "What information should be put here?");
        return false;
    }
    services.directoryPath = lookUp<DirectoryPathFunc>(lookup, ZR_SERVICE_DIRECTORY);
    if (services.directoryPath == nullptr) {
        services.messages->errorMessage("Unable to allocate:",
                                        "Directory Information global functions");
        return false;
    }
    services.fileRequest = lookUp<FileRequestFunc>(lookup, ZR_SERVICE_FILE_REQUEST);
    if (services.fileRequest == nullptr) {
        services.messages->errorMessage("Unable to allocate:", "File Dialog Routines");
        return false;
    }
    services.sceneInfo = lookUp<const SceneInfo *>(lookup, ZR_SERVICE_SCENE);
    services.items = lookUp<const ItemServices *>(lookup, ZR_SERVICE_ITEMS);
    services.objects = lookUp<const ObjectServices *>(lookup, ZR_SERVICE_OBJECTS);
    services.images = lookUp<const ImageListServices *>(lookup, ZR_SERVICE_IMAGES);
    // Never called, but a host without them is not one the export was made for.
    const std::array uncalled{lookup(ZR_SERVICE_CAMERAS, 0), lookup(ZR_SERVICE_BONES, 0),
                              lookup(ZR_SERVICE_LIGHTS, 0)};
    const bool uncalledPresent =
        uncalled[0] != nullptr && uncalled[1] != nullptr && uncalled[2] != nullptr;
    // One notice covers all seven lookups. Passing this test is what lets prepareExportJob read
    // sceneInfo without a null check.
    if (services.sceneInfo == nullptr || services.items == nullptr || services.objects == nullptr ||
        services.images == nullptr || !uncalledPresent) {
        services.messages->errorMessage("Unable to allocate:", "Scene Information Routines");
        return false;
    }
    return true;
}

std::string sceneFileName(const char *filename) {
    if (filename == nullptr) {
        return {};
    }
    const platform::PathParts parts = platform::splitPath(filename);
    return parts.name + parts.extension;
}

} // namespace

std::int32_t prepareExportJob(GlobalLookup lookup, ExportJob &job) {
    job = ExportJob{};
    if (!lookUpServices(lookup, job)) {
        return FAILED_STATUS;
    }
    const HostServices &services = moduleState().services;

    const std::string sceneName = sceneFileName(services.sceneInfo->filename);
    // A null file name arrives here as empty text; the two bracketed names are refused as well, so
    // none of them reaches the paths below.
    if (sceneName.empty() || sceneName == "(none)" || sceneName == "(unnamed)") {
        services.messages->errorMessage("Abort", "Scene not loaded or not detected");
        return FAILED_STATUS;
    }
    job.paths.sceneName = sceneName;
    job.paths.modifiedSceneName = sceneName;
    job.paths.sceneSourcePath = duplicateText(services.sceneInfo->filename);

    // Starting values: loadProfile copies localExportDir over exportDirEdit, so the temp directory
    // stays in both unless the profile sets local_export.
    job.choices.localExportDir = duplicateText(services.directoryPath(ZR_DIRECTORY_TEMP));
    job.choices.exportDirEdit = duplicateText(services.directoryPath(ZR_DIRECTORY_TEMP));
    // loadProfile replaces this text only when the profile names a project.
    job.choices.projectNameEdit = "change_me";

    job.frames.firstFrame = services.sceneInfo->firstFrame;
    job.frames.lastFrame = services.sceneInfo->lastFrame;
    job.frames.frameStep = services.sceneInfo->frameStep;

    job.paths.installDir = duplicateText(services.directoryPath(ZR_DIRECTORY_INSTALL));
    job.paths.contentDir = duplicateText(services.directoryPath(ZR_DIRECTORY_CONTENT));
    job.paths.tempDir = duplicateText(services.directoryPath(ZR_DIRECTORY_TEMP));

    job.paths.profilePath = textOr(job.paths.installDir) + "/" + PROFILE_FILE_NAME;
    return 1;
}

std::int32_t releaseExportJob(ExportJob &job) {
    // The sets, texts and error entries are owned through the record's members; a fresh
    // record in their place frees them all.
    job = ExportJob{};
    return 1;
}

} // namespace exporter
