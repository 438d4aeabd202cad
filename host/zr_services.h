/*
 * The host services a module obtains by name through GlobalLookup, in the order of their
 * operations. Plain C; compiles as C99 and as C++20.
 *
 * Ownership: texts a module passes are the module's and are read during the call only. Texts
 * and records the host returns are the host's; each operation says how long they stay valid.
 * A module that keeps one longer keeps a copy.
 *
 * Threads: every service is called from the thread the host activated the module on, and from
 * no other; a module that works on threads of its own calls the host before, between and after
 * that work, never from it.
 */
#ifndef ZR_SERVICES_H
#define ZR_SERVICES_H

#include <stdint.h>

#include "zr_scene_format.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZR_SERVICE_MESSAGES "Info Messages"
#define ZR_SERVICE_MONITOR "Scenist_Monitor"
#define ZR_SERVICE_DIRECTORY "Directory Info"
#define ZR_SERVICE_FILE_REQUEST "File Request"
#define ZR_SERVICE_SCENE "ZR Scene Info"
#define ZR_SERVICE_ITEMS "ZR Item Info"
#define ZR_SERVICE_OBJECTS "ZR Object Info"
#define ZR_SERVICE_IMAGES "ZR Image List"
#define ZR_SERVICE_CAMERAS "ZR Camera Info"
#define ZR_SERVICE_BONES "ZR Bone Info"
#define ZR_SERVICE_LIGHTS "ZR Light Info"
#define ZR_SERVICE_PANELS "ZRPanelServices"

/* "Info Messages": modal two-line notices; line2 may be 0. */
typedef struct MessageServices {
    void (*infoMessage)(const char *line1, const char *line2);
    void (*errorMessage)(const char *line1, const char *line2);
} MessageServices;

/* "Scenist_Monitor": progress monitors. A caption may be 0. A handle is the host's and stays
 * valid until monitorClose is called with it. */
typedef void *MonitorHandle;
typedef struct MonitorServices {
    MonitorHandle (*monitorOpen)(int32_t total, int32_t a, int32_t b, int32_t c, const char *title,
                                 const char *caption1, const char *caption2);
    int32_t (*monitorStep)(MonitorHandle monitor, int32_t increment, const char *caption1,
                           const char *caption2);
    void (*monitorSetting)(MonitorHandle monitor, int32_t index, int32_t a, int32_t b, int32_t c);
    void (*monitorClose)(MonitorHandle monitor);
} MonitorServices;

/* The directories "Directory Info" knows. */
#define ZR_DIRECTORY_INSTALL "Install"
#define ZR_DIRECTORY_CONTENT "Content"
#define ZR_DIRECTORY_TEMP "Temp"

/* "Directory Info" is this function: ZR_DIRECTORY_INSTALL, _CONTENT or _TEMP; 0 when unknown.
 * The path is the host's and stays valid until the next call of this function. */
typedef const char *(*DirectoryPathFunc)(const char *name);

#define ZR_REQUEST_BUFFER_LENGTH 512
/* "File Request" is this function: nonzero when confirmed, pathBuffer then holds the choice.
 * The three buffers are the caller's, each of length bytes. */
typedef int32_t (*FileRequestFunc)(const char *title, char *nameBuffer, char *pathBuffer,
                                   char *fullNameBuffer, int32_t length);

/* "ZR Scene Info". A filename whose file-name part is "(none)", "(unnamed)" or empty means
 * no scene is loaded. The record and its texts are the host's and stay valid until the
 * activation returns. */
typedef struct SceneInfo {
    const char *name;
    const char *filename;
    int32_t pointCount;
    int32_t polygonCount;
    int32_t renderType;
    int32_t renderOptions;
    int32_t firstFrame;
    int32_t lastFrame;
    int32_t frameStep;
} SceneInfo;

/* Item and image identifiers; 0 means none. */
typedef intptr_t ZrItemId;
typedef intptr_t ZrImageId;

#define ZR_ITEM_OBJECT 0

/* "ZR Item Info" */
typedef struct ItemServices {
    ZrItemId (*firstItem)(int32_t itemType, ZrItemId parent);
    ZrItemId (*nextItem)(ZrItemId item);
} ItemServices;

/* An object item is a null object (no geometry, no file) when it has fewer than two points and
 * no polygon. A macro, so that the polygon count is asked for only when the point count is
 * below two. */
#define ZR_IS_NULL_OBJECT(pointCount, polygonCount) ((pointCount) < 2 && (polygonCount) == 0)

/* "ZR Object Info". A null object is one for which ZR_IS_NULL_OBJECT holds. The file name is
 * the host's and stays valid until the next call of objectFilename. */
typedef struct ObjectServices {
    const char *(*objectFilename)(ZrItemId item);
    int32_t (*pointCount)(ZrItemId item);
    int32_t (*polygonCount)(ZrItemId item);
} ObjectServices;

/* "ZR Image List". imageFilename gives the path at that frame, ending " (sequence)" or
 * " (clip)" for those kinds; the path is the host's and stays valid until the next call of
 * imageFilename. */
typedef struct ImageListServices {
    ZrImageId (*firstImage)(void);
    ZrImageId (*nextImage)(ZrImageId image);
    const char *(*imageFilename)(ZrImageId image, int32_t frame);
} ImageListServices;

/* "ZR Camera Info", "ZR Bone Info", "ZR Light Info": required to be present; the modules
 * call none of their operations. */
typedef struct CameraServices {
    ZrItemId (*activeCamera)(void);
} CameraServices;
typedef struct BoneServices {
    int32_t (*boneCount)(ZrItemId item);
} BoneServices;
typedef struct LightServices {
    int32_t (*lightCount)(void);
} LightServices;

#ifdef __cplusplus
}
#endif

#endif
