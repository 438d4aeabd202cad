// A module for the loader tests. It reports its life through the host's own notices:
// "activate" after its one startup, "shutdown" with the startup result, and "global" for
// every slot offered to its Global server, which serves only "ZRProbeService".
#include <cstdint>
#include <cstring>

#include "host/zr_module.h"
#include "host/zr_services.h"

#ifndef TEST_SYNC_MAGIC
#define TEST_SYNC_MAGIC ZR_SYNC_MAGIC
#endif
#ifndef TEST_MODULE_VERSION
#define TEST_MODULE_VERSION ZR_MODULE_VERSION
#endif
#ifndef TEST_PLATFORM_CODE
#define TEST_PLATFORM_CODE ZR_PLATFORM_CODE
#endif

namespace {

int startups = 0;
GlobalLookup hostLookup = nullptr;
std::int32_t probeService = 42;

void notify(const char *line1, const char *line2) {
    if (hostLookup == nullptr) {
        return;
    }
    const auto *messages = static_cast<const MessageServices *>(hostLookup(ZR_SERVICE_MESSAGES, 0));
    if (messages != nullptr) {
        messages->infoMessage(line1, line2);
    }
}

intptr_t startup() {
    ++startups;
    return 4;
}

void shutdown(intptr_t result) {
    notify("shutdown", result == 4 ? "with the startup result" : "with another result");
}

int32_t activateProbe(int32_t, GlobalLookup lookup, void *, void *) {
    hostLookup = lookup;
    notify("activate", startups == 1 ? "after one startup" : "not after one startup");
    return 7;
}

int32_t activateGlobal(int32_t, GlobalLookup lookup, void *local, void *) {
    hostLookup = lookup;
    auto *slot = static_cast<GlobalServiceSlot *>(local);
    notify("global", slot->serviceName);
    if (std::strcmp(slot->serviceName, "ZRProbeService") != 0) {
        return 3;
    }
    slot->serviceData = &probeService;
    return 0;
}

const ServerEntry serverTable[] = {
    {"ScenistGeneric", "ZR_Probe", activateProbe},
    {"Global", "ZRProbeService", activateGlobal},
    {nullptr, nullptr, nullptr},
};

} // namespace

extern "C" ZR_EXPORT const ModuleDescriptor _mod_descrip = {
    TEST_SYNC_MAGIC, TEST_MODULE_VERSION, TEST_PLATFORM_CODE, startup, shutdown, serverTable,
};
