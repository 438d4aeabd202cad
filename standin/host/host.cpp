/*
 * Serves modules the services they look up by name and keeps a record of what they asked. A lookup
 * is answered from the host's own services or, for other names, by activating the "Global" servers
 * of the loaded modules. Activations receive the same lookup entry, so a module's code can call
 * back into the host while it is being activated. The C entries have no context argument and reach
 * the host through one file-level pointer, which is set for the host's lifetime.
 */
#include "standin/host/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/host/host_entries.h"

namespace standin {

namespace {

Host *currentHost = nullptr;

std::string textOrEmpty(const char *text) { return text ? text : ""; }

} // namespace

Host::Host() {
    if (currentHost != nullptr) {
        std::fputs("standin::Host: a second host while the first one lives\n", stderr);
        std::abort();
    }
    currentHost = this;
    hostLocal_.writeSceneCopy = writeSceneCopyEntry;
    reportServices_ = exportReportServicesOf(*this);
    clearScene();
}

Host::~Host() {
    // Must come before the pointer is cleared: a module shutting down may still call a service,
    // which finds the host through it.
    unloadModules();
    currentHost = nullptr;
}

Host *Host::current() { return currentHost; }

GlobalLookup Host::lookupFunction() const { return lookupEntry; }

void *Host::lookup(const char *serviceName) {
    if (serviceName == nullptr) {
        return nullptr;
    }
    const std::string name(serviceName);
    lookups_.push_back(name);
    const auto &served = serviceNames();
    if (std::find(served.begin(), served.end(), name) == served.end()) {
        return globalService(serviceName);
    }
    // A withheld name ends here with null, so a loaded module's "Global" server cannot answer in
    // its place.
    if (withheld_.contains(name)) {
        return nullptr;
    }
    return serviceFor(name);
}

void *Host::globalService(const char *serviceName) {
    for (const auto &module : modules_) {
        for (const auto &server : module->servers()) {
            if (server.className != ZR_CLASS_GLOBAL) {
                continue;
            }
            // Made anew for each server, so nothing a failed activation wrote carries over to the
            // next.
            GlobalServiceSlot slot{serviceName, nullptr};
            const ActivateFunc activation = module->findServer(server.className, server.serverName);
            if (activation != nullptr &&
                activation(ACTIVATION_VERSION, lookupEntry, &slot, nullptr) == 0) {
                return slot.serviceData;
            }
        }
    }
    return nullptr;
}

void Host::withhold(std::string_view serviceName) { withheld_.emplace(serviceName); }

void Host::restore(std::string_view serviceName) {
    // Restoring a name that was not withheld does nothing.
    if (const auto found = withheld_.find(serviceName); found != withheld_.end()) {
        withheld_.erase(found);
    }
}

LoadedModule *Host::loadModule(const std::string &nativePath, std::string *error) {
    auto result = LoadedModule::load(nativePath);
    if (!result.module) {
        if (error != nullptr) {
            *error = result.error;
        }
        return nullptr;
    }
    modules_.push_back(std::move(result.module));
    // The pointer stays good as more modules load, since the vector moves only the owning
    // pointers; unloading ends it.
    return modules_.back().get();
}

std::optional<std::int32_t> Host::activate(const std::string &className,
                                           const std::string &serverName, void *local,
                                           void *serverData) {
    for (const auto &module : modules_) {
        if (const ActivateFunc activation = module->findServer(className, serverName)) {
            // The activation's own code goes back even when it reports failure; none means only
            // that no server matched.
            return activation(ACTIVATION_VERSION, lookupEntry, local, serverData);
        }
    }
    return std::nullopt;
}

void Host::unloadModules() {
    while (!modules_.empty()) {
        modules_.pop_back();
    }
}

void Host::showMessage(Message::Kind kind, const char *line1, const char *line2) {
    Message message{kind, textOrEmpty(line1),
                    line2 ? std::optional<std::string>(line2) : std::nullopt};
    // The listener comes first because the record below moves the message away.
    if (eventListener_ != nullptr) {
        eventListener_->noticeShown(message);
    }
    messages_.add(std::move(message));
}

void Host::setDirectory(const std::string &name, std::optional<std::string> hostPath) {
    if (hostPath) {
        directories_[name] = std::move(*hostPath);
    } else {
        directories_.erase(name);
    }
}

std::optional<std::string> Host::directory(const std::string &name) const {
    const auto found = directories_.find(name);
    return found == directories_.end() ? std::nullopt : std::optional(found->second);
}

const char *Host::directoryPath(const char *name) {
    if (name == nullptr) {
        return nullptr;
    }
    const auto found = directories_.find(std::string_view(name));
    // Points into the map's own string, which stays put when other names are added.
    return found == directories_.end() ? nullptr : found->second.c_str();
}

void Host::queueFileRequest(FileRequestAnswer answer) {
    fileRequestScript_.push_back(std::move(answer));
}

std::int32_t Host::fileRequest(const char *title, char *nameBuffer, char *pathBuffer,
                               char *fullNameBuffer, std::int32_t length) {
    const auto bufferText = [length](const char *buffer) {
        if (buffer == nullptr || length <= 0) {
            return std::string();
        }
        // Without a terminator within length bytes the whole length is taken, so nothing past the
        // buffer is read.
        const auto *end =
            static_cast<const char *>(std::memchr(buffer, 0, static_cast<std::size_t>(length)));
        return std::string(buffer, end ? end : buffer + length);
    };
    fileRequests_.push_back({textOrEmpty(title), bufferText(nameBuffer), bufferText(pathBuffer),
                             bufferText(fullNameBuffer), length});
    FileRequestAnswer answer = FileRequestAnswer::cancel();
    if (nextFileRequestAnswer_ < fileRequestScript_.size()) {
        // Copied, and the index advanced, before whileOpen runs: a request made from inside it
        // takes the next answer, and queueing more cannot disturb this one.
        answer = fileRequestScript_[nextFileRequestAnswer_++];
    }
    if (answer.whileOpen) {
        answer.whileOpen();
    }
    // A choice that does not fit the buffers whole is not given at all: a path cut short
    // would name another folder.
    if (answer.kind != FileRequestAnswer::Kind::Choose || pathBuffer == nullptr || length <= 0 ||
        answer.path.size() >= static_cast<std::size_t>(length)) {
        return 0;
    }
    const auto fill = [&answer](char *buffer) {
        if (buffer != nullptr) {
            // The extra byte is the terminator: a 6-character path needs a length of at least 7,
            // and with 6 it was turned down above.
            std::memcpy(buffer, answer.path.c_str(), answer.path.size() + 1);
        }
    };
    fill(pathBuffer);
    fill(fullNameBuffer);
    return 1;
}

} // namespace standin
