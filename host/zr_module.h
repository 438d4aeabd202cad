/*
 * Module boundary of the Zerith host: the descriptor every module exports, its server table,
 * the activation entry and the lookup through which a module reaches the host's services.
 * Plain C; compiles as C99 and as C++20. Pointer-wide values are intptr_t.
 */
#ifndef ZR_MODULE_H
#define ZR_MODULE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZR_SYNC_MAGIC 0x04121994u
#define ZR_MODULE_VERSION 2u
#define ZR_PLATFORM_CODE 0x300u

/* Marks the one symbol a module exports; everything else is hidden. */
#if defined(__GNUC__)
#define ZR_EXPORT __attribute__((visibility("default")))
#else
#define ZR_EXPORT
#endif

/* Server classes of a ServerEntry. */
#define ZR_CLASS_GENERIC "ScenistGeneric"
#define ZR_CLASS_GLOBAL "Global"

/* Returns the named service (a table, a record or a function), or 0 when the host has none.
 * The service is the host's; it stays valid until the activation that asked for it returns.
 * The name is the caller's and is read during the call only. */
typedef void *(*GlobalLookup)(const char *serviceName, int32_t useMode);

typedef int32_t (*ActivateFunc)(int32_t version, GlobalLookup lookup, void *local,
                                void *serverData);

typedef struct ServerEntry {
    const char *className;
    const char *serverName;
    ActivateFunc activate;
} ServerEntry;

/* The descriptor, its server table and their texts are the module's and stay valid while the
 * module is loaded. */
typedef struct ModuleDescriptor {
    uint32_t syncMagic;
    uint32_t moduleVersion;
    uint32_t platformCode;
    intptr_t (*startup)(void);
    void (*shutdown)(intptr_t startupResult);
    const ServerEntry *serverTable; /* ended by an all-zero row */
} ModuleDescriptor;

/* The "local" record of a "ScenistGeneric" activation. */
typedef struct HostLocal {
    /* Nonzero when the current scene was written to path. */
    int32_t (*writeSceneCopy)(const char *path);
} HostLocal;

/* The "local" record of a "Global" activation. */
typedef struct GlobalServiceSlot {
    const char *serviceName;
    void *serviceData; /* filled by the activation; the module's, valid while it is loaded */
} GlobalServiceSlot;

#ifdef __cplusplus
}
#endif

#endif
