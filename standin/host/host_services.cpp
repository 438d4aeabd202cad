// The C side of the host's services: the tables a module receives from the lookup. Each entry
// forwards to the one Host that exists; with none, or when serving throws, it answers as an
// empty host would.
#include "panelkit/entry_guard.h"
#include "standin/host/host.h"
#include "standin/host/host_entries.h"
#include "standin/toolkit/toolkit.h"

namespace standin {

namespace {

// Like the other entries, looks up the current host on every call instead of keeping a pointer, so
// a table fetched earlier follows whichever host exists now. With no host the message is dropped.
void infoMessage(const char *line1, const char *line2) {
    panelkit::guardEntry([&] {
        if (Host *host = Host::current()) {
            host->showMessage(Message::Kind::Info, line1, line2);
        }
    });
}

void errorMessage(const char *line1, const char *line2) {
    panelkit::guardEntry([&] {
        if (Host *host = Host::current()) {
            host->showMessage(Message::Kind::Error, line1, line2);
        }
    });
}

// The first argument of guardEntry is the answer given when serving throws; it matches the one
// given with no host. The caller gets a null handle then, which Host::monitorNumber later maps to
// 0.
MonitorHandle monitorOpen(std::int32_t total, std::int32_t a, std::int32_t b, std::int32_t c,
                          const char *title, const char *caption1, const char *caption2) {
    return panelkit::guardEntry(nullptr, [&] {
        Host *host = Host::current();
        return host ? host->monitorOpen(total, a, b, c, title, caption1, caption2) : nullptr;
    });
}

std::int32_t monitorStep(MonitorHandle monitor, std::int32_t increment, const char *caption1,
                         const char *caption2) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->monitorStep(monitor, increment, caption1, caption2) : 0;
    });
}

void monitorSetting(MonitorHandle monitor, std::int32_t index, std::int32_t a, std::int32_t b,
                    std::int32_t c) {
    panelkit::guardEntry([&] {
        if (Host *host = Host::current()) {
            host->monitorSetting(monitor, index, a, b, c);
        }
    });
}

// Closing returns nothing, so the caller cannot tell a close that was served from one that was
// dropped.
void monitorClose(MonitorHandle monitor) {
    panelkit::guardEntry([&] {
        if (Host *host = Host::current()) {
            host->monitorClose(monitor);
        }
    });
}

const char *directoryPathEntry(const char *name) {
    return panelkit::guardEntry(nullptr, [&] {
        Host *host = Host::current();
        return host ? host->directoryPath(name) : nullptr;
    });
}

// With no host the answer is 0 and none of the three buffers is written, so the caller must not
// read them after a 0 from here.
std::int32_t fileRequestEntry(const char *title, char *nameBuffer, char *pathBuffer,
                              char *fullNameBuffer, std::int32_t length) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->fileRequest(title, nameBuffer, pathBuffer, fullNameBuffer, length) : 0;
    });
}

// Shares its name with the Host method; the call through host picks the method, so this does not
// call itself.
ZrItemId firstItem(std::int32_t itemType, ZrItemId parent) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->firstItem(itemType, parent) : 0;
    });
}

ZrItemId nextItem(ZrItemId item) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->nextItem(item) : 0;
    });
}

// The text belongs to the host's scene, so the module must not free it, nor keep it past a change
// of scene.
const char *objectFilename(ZrItemId item) {
    return panelkit::guardEntry(nullptr, [&] {
        Host *host = Host::current();
        return host ? host->objectFilename(item) : nullptr;
    });
}

std::int32_t pointCount(ZrItemId item) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->pointCount(item) : 0;
    });
}

std::int32_t polygonCount(ZrItemId item) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->polygonCount(item) : 0;
    });
}

ZrImageId firstImage() {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->firstImage() : 0;
    });
}

ZrImageId nextImage(ZrImageId image) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->nextImage(image) : 0;
    });
}

// The returned text is good only until the host answers the next image, since the host keeps a
// single answer.
const char *imageFilename(ZrImageId image, std::int32_t frame) {
    return panelkit::guardEntry(nullptr, [&] {
        Host *host = Host::current();
        return host ? host->imageFilename(image, frame) : nullptr;
    });
}

// Cameras, bones and lights are served but report nothing, so a module finds the services and sees
// a scene without any. They do not ask the host, so these calls leave no scene query behind.
ZrItemId activeCamera() { return 0; }
std::int32_t boneCount(ZrItemId) { return 0; }
std::int32_t lightCount() { return 0; }

// The tables are filled by position, so the order must match the fields of each struct. The
// compiler would not notice a swap of infoMessage with errorMessage, or of pointCount with
// polygonCount, because their signatures are the same. The tables live as long as the program, so
// a module may keep the pointers.
const MessageServices messageServices = {infoMessage, errorMessage};
const MonitorServices monitorServices = {monitorOpen, monitorStep, monitorSetting, monitorClose};
const ItemServices itemServices = {firstItem, nextItem};
const ObjectServices objectServices = {objectFilename, pointCount, polygonCount};
const ImageListServices imageListServices = {firstImage, nextImage, imageFilename};
const CameraServices cameraServices = {activeCamera};
const BoneServices boneServices = {boneCount};
const LightServices lightServices = {lightCount};

// The lookup returns a plain void pointer, so const has to be cast away here. The tables are still
// const objects, and modules may only read them.
void *table(const void *services) { return const_cast<void *>(services); }

} // namespace

// A 0 covers no host, an exception and a save that failed.
std::int32_t writeSceneCopyEntry(const char *path) {
    return panelkit::guardEntry(0, [&] {
        Host *host = Host::current();
        return host ? host->writeSceneCopy(path) : 0;
    });
}

// The use mode is ignored. The name goes to Host::lookup, and null is the answer with no host or
// after an exception.
void *lookupEntry(const char *serviceName, std::int32_t) {
    return panelkit::guardEntry(nullptr, [&] {
        Host *host = Host::current();
        return host ? host->lookup(serviceName) : nullptr;
    });
}

// The list is built on the first call and shared afterwards, so the reference stays valid. Each
// name here has its branch in serviceFor, so a new service has to be added in both places.
const std::vector<std::string> &Host::serviceNames() {
    static const std::vector<std::string> names = {
        ZR_SERVICE_MESSAGES,      ZR_SERVICE_MONITOR, ZR_SERVICE_DIRECTORY, ZR_SERVICE_FILE_REQUEST,
        ZR_SERVICE_SCENE,         ZR_SERVICE_ITEMS,   ZR_SERVICE_OBJECTS,   ZR_SERVICE_IMAGES,
        ZR_SERVICE_CAMERAS,       ZR_SERVICE_BONES,   ZR_SERVICE_LIGHTS,    ZR_SERVICE_PANELS,
        ZR_SERVICE_EXPORT_REPORT,
    };
    return names;
}

// The service this host serves under name; none for a name it does not serve itself.
void *Host::serviceFor(const std::string &name) {
    if (name == ZR_SERVICE_MESSAGES)
        return table(&messageServices);
    if (name == ZR_SERVICE_MONITOR)
        return table(&monitorServices);
    if (name == ZR_SERVICE_DIRECTORY) {
        // This service is the function itself, not a table holding it. The static_cast lets the
        // compiler check the signature against DirectoryPathFunc before the reinterpret_cast drops
        // the type.
        return reinterpret_cast<void *>(static_cast<DirectoryPathFunc>(directoryPathEntry));
    }
    if (name == ZR_SERVICE_FILE_REQUEST) {
        // The function is the service here too, with its signature checked in the same way.
        return reinterpret_cast<void *>(static_cast<FileRequestFunc>(fileRequestEntry));
    }
    // Hands out this host's own record, not a copy, so the pointer is good only while the host
    // lives.
    if (name == ZR_SERVICE_SCENE)
        return &sceneInfo_;
    if (name == ZR_SERVICE_ITEMS)
        return table(&itemServices);
    if (name == ZR_SERVICE_OBJECTS)
        return table(&objectServices);
    if (name == ZR_SERVICE_IMAGES)
        return table(&imageListServices);
    if (name == ZR_SERVICE_CAMERAS)
        return table(&cameraServices);
    if (name == ZR_SERVICE_BONES)
        return table(&boneServices);
    if (name == ZR_SERVICE_LIGHTS)
        return table(&lightServices);
    if (name == ZR_SERVICE_PANELS) {
        // Panel services set on the host win over those of the current toolkit. With neither, the
        // answer is null even though serviceNames lists the name.
        const Toolkit *toolkit = Toolkit::current();
        return table(panelServices_ ? panelServices_ : toolkit ? toolkit->services() : nullptr);
    }
    // The record belongs to this host, so the pointer must not be used after the host is gone.
    if (name == ZR_SERVICE_EXPORT_REPORT)
        return &reportServices_;
    return nullptr;
}

} // namespace standin
