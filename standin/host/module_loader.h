// Loading a module file the way the host does: open it, find its descriptor, check the header
// values, start it, and on unloading shut it down before the file is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/zr_module.h"

namespace standin {

struct ServerInfo {
    std::string className;
    std::string serverName;
};

class LoadedModule {
public:
    struct Result {
        std::unique_ptr<LoadedModule> module; // null when refused
        // Why it was refused, naming the module file and, for a header value, the field:
        // "exporter.p: syncMagic is 0x12345678, expected 0x04121994".
        std::string error;
    };

    // Opens the module file (native path), checks syncMagic, moduleVersion and platformCode,
    // then calls startup. A module that differs is closed again without being started.
    static Result load(const std::string &nativePath);

    LoadedModule(const LoadedModule &) = delete;
    LoadedModule &operator=(const LoadedModule &) = delete;
    // Calls shutdown with the startup result, then closes the file.
    ~LoadedModule();

    const std::string &path() const { return path_; }
    // The module file's name without its folder ("exporter.p").
    std::string fileName() const;
    const ModuleDescriptor &descriptor() const { return *descriptor_; }
    std::intptr_t startupResult() const { return startupResult_; }

    // The server table's rows up to the all-zero row.
    std::vector<ServerInfo> servers() const;
    // The activation of the server with exactly this class and name, or null.
    ActivateFunc findServer(const std::string &className, const std::string &serverName) const;

private:
    LoadedModule(std::string path, void *handle, const ModuleDescriptor *descriptor);

    std::string path_;
    void *handle_ = nullptr;
    const ModuleDescriptor *descriptor_ = nullptr;
    std::intptr_t startupResult_ = 0;
};

// The folder modules are found in: $ZRHOST_MODULES when set and not empty; otherwise, for an
// installed zrhost, the install's module folder relative to the running program; otherwise
// the folder of the running program (zrhost's, or a test's: both live in the build's bin/).
std::string moduleFolder();

// moduleFolder() + "/" + fileName.
std::string modulePath(const std::string &fileName);

} // namespace standin
