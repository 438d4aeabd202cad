// The exporter's module file: its descriptor is the only symbol the host sees.
#include "exporter/core/exporter_title.h"
#include "exporter/driver/driver.h"
#include "host/zr_module.h"
#include "panelkit/entry_guard.h"

namespace {

intptr_t startup() { return 4; }

void shutdown(intptr_t) {}

int32_t activate(int32_t version, GlobalLookup lookup, void *local, void *serverData) {
    // No exception may cross into the host, so this guard also covers the part of activateExporter
    // that runs before its own guard.
    return panelkit::guardEntry(
        0, [&] { return exporter::activateExporter(version, lookup, local, serverData); });
}

// The table is passed without a length; the row of null pointers marks its end.
const ServerEntry serverTable[] = {
    {ZR_CLASS_GENERIC, exporter::EXPORTER_SERVER_NAME, activate},
    {nullptr, nullptr, nullptr},
};

} // namespace

// extern "C" gives the constant external linkage under exactly this name; a plain const at this
// level would be local to the file.
extern "C" ZR_EXPORT const ModuleDescriptor _mod_descrip = {
    ZR_SYNC_MAGIC, ZR_MODULE_VERSION, ZR_PLATFORM_CODE, startup, shutdown, serverTable,
};
