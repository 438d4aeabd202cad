// Module-level state of the exporter, valid during one run: the host services looked up by
// the preparation (other than the two the job keeps) and the directory requester's flags.
#pragma once

#include <cstdint>

#include "host/zr_services.h"

namespace exporter {

struct HostServices {
    const MessageServices *messages = nullptr;
    DirectoryPathFunc directoryPath = nullptr;
    FileRequestFunc fileRequest = nullptr;
    const SceneInfo *sceneInfo = nullptr;
    const ItemServices *items = nullptr;
    const ObjectServices *objects = nullptr;
    const ImageListServices *images = nullptr;
};

struct ModuleState {
    HostServices services;
    std::int32_t chosenBefore = 0;  // a directory was chosen earlier in this run
    std::int32_t requesterBusy = 0; // the directory requester is open
};

ModuleState &moduleState();

} // namespace exporter
