/* A module built against an installed host SDK alone: one server that shows a notice, and the
 * host's raster library linked as a module that draws would link it. Plain C99. */
#include <stddef.h>

#include "host/zr_module.h"
#include "host/zr_services.h"
#include "host/zrtools2.h"

static intptr_t startup(void) { return 1; }

static void shutdown(intptr_t startupResult) { (void)startupResult; }

static int32_t activate(int32_t version, GlobalLookup lookup, void *local, void *serverData) {
    const MessageServices *messages;
    (void)version;
    (void)local;
    (void)serverData;
    messages = (const MessageServices *)lookup(ZR_SERVICE_MESSAGES, 0);
    if (messages != NULL) {
        messages->infoMessage("Hello from a module built with the SDK", NULL);
    }
    return 0;
}

static const ServerEntry servers[] = {
    {ZR_CLASS_GENERIC, "SDK_Example", activate},
    {NULL, NULL, NULL},
};

ZR_EXPORT const ModuleDescriptor _mod_descrip = {
    ZR_SYNC_MAGIC, ZR_MODULE_VERSION, ZR_PLATFORM_CODE, startup, shutdown, servers,
};
