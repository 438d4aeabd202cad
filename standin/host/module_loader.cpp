/*
 * Opens module files with the dynamic loader, refuses those whose descriptor does not fit, and
 * starts the rest. A LoadedModule owns the open file from then on: the server queries read the
 * descriptor inside it, and destruction shuts the module down before closing it. The last
 * functions work out the folder modules are looked for in.
 */
#include "standin/host/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace standin {

namespace {

// Pads to eight digits, so 42 reads 0x0000002A. That is ten characters and the terminator, which
// fits the buffer.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The first header field that differs from what this host speaks, described; empty when the
// header is right.
std::string headerMismatch(const ModuleDescriptor &descriptor) {
    struct Field {
        const char *name;
        std::uint32_t actual;
        std::uint32_t expected;
    };
    const Field fields[] = {
        {"syncMagic", descriptor.syncMagic, ZR_SYNC_MAGIC},
        {"moduleVersion", descriptor.moduleVersion, ZR_MODULE_VERSION},
        {"platformCode", descriptor.platformCode, ZR_PLATFORM_CODE},
    };
    // Stops at the first difference, so with several wrong fields the one listed first above is
    // named.
    for (const auto &field : fields) {
        if (field.actual != field.expected) {
            return std::string(field.name) + " is " + hex(field.actual) + ", expected " +
                   hex(field.expected);
        }
    }
    return {};
}

} // namespace

// Takes over the handle, which the destructor closes. It does not start the module; load does that
// afterwards and stores the result.
LoadedModule::LoadedModule(std::string path, void *handle, const ModuleDescriptor *descriptor)
    : path_(std::move(path)), handle_(handle), descriptor_(descriptor) {}

LoadedModule::Result LoadedModule::load(const std::string &nativePath) {
    const std::string name = std::filesystem::path(nativePath).filename().string();
    // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a later call.
    // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
    void *handle = dlopen(nativePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Read straight away, since a later loader call can replace the message. It may be null,
        // and adding a null pointer to a string is undefined, hence the fallback.
        const char *reason = dlerror();
        return {nullptr, name + ": cannot be loaded (" + (reason ? reason : "unknown") + ")"};
    }
    const auto *descriptor = static_cast<const ModuleDescriptor *>(dlsym(handle, "_mod_descrip"));
    // The checks run in order of need: the descriptor must exist before its header is read, and
    // the header must match before its other fields are relied on. Collecting the reason leaves
    // one place that closes the file.
    std::string refusal;
    if (descriptor == nullptr) {
        refusal = name + ": no _mod_descrip";
    } else if (auto mismatch = headerMismatch(*descriptor); !mismatch.empty()) {
        refusal = name + ": " + mismatch;
    } else if (descriptor->startup == nullptr || descriptor->serverTable == nullptr) {
        refusal = name + ": startup or serverTable is missing";
    }
    if (!refusal.empty()) {
        dlclose(handle);
        return {nullptr, refusal};
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<LoadedModule> module(new LoadedModule(nativePath, handle, descriptor));
    module->startupResult_ = descriptor->startup();
    return {std::move(module), {}};
}

// Shutdown is optional, unlike startup. It has to run before dlclose, because its code and the
// descriptor lie in the file being closed.
LoadedModule::~LoadedModule() {
    if (descriptor_->shutdown != nullptr) {
        descriptor_->shutdown(startupResult_);
    }
    dlclose(handle_);
}

std::string LoadedModule::fileName() const {
    return std::filesystem::path(path_).filename().string();
}

// Only a row with all three fields null ends the table; a row lacking just a name is listed with
// empty text. The names are copied, so the list can outlive the module.
std::vector<ServerInfo> LoadedModule::servers() const {
    std::vector<ServerInfo> servers;
    for (const ServerEntry *entry = descriptor_->serverTable;
         entry->className != nullptr || entry->serverName != nullptr || entry->activate != nullptr;
         ++entry) {
        servers.push_back(
            {entry->className ? entry->className : "", entry->serverName ? entry->serverName : ""});
    }
    return servers;
}

ActivateFunc LoadedModule::findServer(const std::string &className,
                                      const std::string &serverName) const {
    for (const ServerEntry *entry = descriptor_->serverTable;
         entry->className != nullptr || entry->serverName != nullptr || entry->activate != nullptr;
         ++entry) {
        // Rows lacking a name are skipped, since comparing a string with null is undefined. The
        // first match wins, and its function may be called only while the module stays loaded.
        if (entry->className != nullptr && entry->serverName != nullptr &&
            className == entry->className && serverName == entry->serverName) {
            return entry->activate;
        }
    }
    return nullptr;
}

std::string moduleFolder() {
    if (const char *folder = std::getenv("ZRHOST_MODULES"); folder != nullptr && *folder) {
        return folder;
    }
    // The error_code forms report failure without throwing. If the program's own path cannot be
    // read, the current directory is used.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return ".";
    }
    const auto programFolder = program.parent_path();
    const auto installedModules = (programFolder / ZR_MODULES_FROM_BINDIR).lexically_normal();
    // A failed check also gives false, so an install folder that is absent or unreadable falls
    // through to the program's folder.
    if (std::filesystem::is_directory(installedModules, error)) {
        return installedModules.string();
    }
    return programFolder.string();
}

std::string modulePath(const std::string &fileName) { return moduleFolder() + "/" + fileName; }

} // namespace standin
