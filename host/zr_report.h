/*
 * "ZR Export Report": what an export run did, told to the host as it does it, the way a packer
 * tells its caller through callbacks. The stand-in host serves it; the real host does not, and
 * the exporter then reports nothing and does everything else as it would. Plain C; compiles as
 * C99 and as C++20.
 *
 * A lookup of an unknown name may reach another plug-in's global service, so the exporter uses
 * the record only when its magic, version and size are exactly these: a foreign record is never
 * called.
 *
 * Calls come from the host's thread only, in the order of the run's monitor steps:
 * - file: one per planned file (objects and images, in the order the export steps through
 *   them), and one per failed write of the run's own files (the exported scene, its working
 *   copy, the logs, the profile);
 * - error: one per error entry the run makes, also for one the error list has no room for;
 * - record: once, before the first file call, telling what became of the record an earlier
 *   export left of what it wrote (with it, a re-export proves files unchanged without reading
 *   them);
 * - end: once, when the run is over. A run whose preparation failed makes no call at all.
 *
 * Ownership: every record and text passed is the exporter's and is valid during the call only.
 * Paths are host paths (drive letters, backslashes).
 */
#ifndef ZR_REPORT_H
#define ZR_REPORT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZR_SERVICE_EXPORT_REPORT "ZR Export Report"

#define ZR_EXPORT_REPORT_MAGIC 0x5A525250u /* "ZRRP" */
#define ZR_EXPORT_REPORT_VERSION 2u

/* What a reported file is. */
#define ZR_REPORT_OBJECT 1
#define ZR_REPORT_IMAGE 2
#define ZR_REPORT_FRAME 3 /* a frame of a numbered sequence */
#define ZR_REPORT_CLIP 4
#define ZR_REPORT_SCENE 5        /* the exported scene file */
#define ZR_REPORT_WORKING_COPY 6 /* the host's saved copy the scene is rewritten from */
#define ZR_REPORT_LOG 7
#define ZR_REPORT_PROFILE 8

/* What the run did with it. A file that already is its own destination is unchanged. */
#define ZR_REPORT_WRITTEN 1
#define ZR_REPORT_UNCHANGED 2 /* the destination held its bytes already: nothing was written */
#define ZR_REPORT_NOT_WRITTEN 3
#define ZR_REPORT_NOT_FOUND 4
#define ZR_REPORT_NULL_OBJECT 5

/* Why a planned file goes under another name than its own. */
#define ZR_REPORT_NOT_RENAMED 0
#define ZR_REPORT_NAME_CLASH 1       /* another source of that name was listed first */
#define ZR_REPORT_DESTINATION_PLAN 2 /* the name was taken in the destination folder */

/* Where a write failed. */
#define ZR_REPORT_STEP_NONE 0
#define ZR_REPORT_STEP_READ 1   /* reading the source */
#define ZR_REPORT_STEP_CREATE 2 /* creating the file beside its destination */
#define ZR_REPORT_STEP_WRITE 3
#define ZR_REPORT_STEP_LAND 4 /* putting the whole file in place as its destination */

/* A failure's cause beside the system's error numbers (which are above 0). */
#define ZR_REPORT_NO_CAUSE 0          /* no reason is known (the host refused a save) */
#define ZR_REPORT_SOURCE_CHANGED (-1) /* the source changed while it was read */

typedef struct ZrReportedFile {
    int32_t kind;
    int32_t outcome;
    int32_t renamed;
    int32_t step;  /* ZR_REPORT_STEP_NONE unless not written */
    int32_t cause; /* ZR_REPORT_NO_CAUSE unless not written */
    /* As the host reported it (a frame: its sequence's reference); 0 for the run's own files. */
    const char *reference;
    const char *source;      /* a null object: its name; 0 for the run's own files */
    const char *destination; /* 0 for a null object */
    uint64_t bytes;          /* what this run wrote for it: the size of the file that landed */
} ZrReportedFile;

typedef struct ZrReportedError {
    int32_t severity;
    int32_t category;
    int32_t kept; /* 1 when the error list (and so err_info.log) holds it, 0 when it was full */
    const char *heading;
    const char *detail;
    const char *advice;
} ZrReportedError;

/* What became of the earlier export's record. */
#define ZR_RECORD_USED 1         /* read, and each file it vouches for was left unread */
#define ZR_RECORD_NONE 2         /* there was none: every file was compared or written */
#define ZR_RECORD_NOT_READ 3     /* the host asked that every file be compared by content */
#define ZR_RECORD_UNREADABLE 4   /* it could not be read (cause: the system's reason) */
#define ZR_RECORD_OTHER_FORMAT 5 /* not a record of this format */
#define ZR_RECORD_OTHER_WRITER 6 /* written by an exporter that wrote files otherwise */
#define ZR_RECORD_DAMAGED 7      /* its checksum fails, or it is cut short */
#define ZR_RECORD_OTHER_EXPORT 8 /* of another export folder or another scene */

typedef struct ZrReportedRecord {
    int32_t state;
    int32_t cause;    /* ZR_RECORD_UNREADABLE: an errno value; else 0 */
    const char *path; /* where it was looked for */
} ZrReportedRecord;

/* How the run ended. */
#define ZR_REPORT_COMPLETED 1
#define ZR_REPORT_ENDED_WITH_ERRORS 2
#define ZR_REPORT_CANCELLED 3
#define ZR_REPORT_PANEL_FAILED 4

/* The run's own files that it wrote, each with the bytes that landed; 0 for one not written. */
typedef struct ZrReportedEnd {
    int32_t outcome;
    const char *sceneFile;
    uint64_t sceneBytes;
    const char *modHistLog;
    uint64_t modHistBytes;
    const char *pluginsLog;
    uint64_t pluginsBytes;
    const char *errInfoLog;
    uint64_t errInfoBytes;
} ZrReportedEnd;

/* The record served under ZR_SERVICE_EXPORT_REPORT; context is handed back with every call. */
typedef struct ExportReportServices {
    uint32_t magic;   /* ZR_EXPORT_REPORT_MAGIC */
    uint32_t version; /* ZR_EXPORT_REPORT_VERSION */
    uint32_t size;    /* sizeof(ExportReportServices) */
    void *context;
    void (*file)(void *context, const ZrReportedFile *file);
    void (*error)(void *context, const ZrReportedError *error);
    void (*end)(void *context, const ZrReportedEnd *end);
    void (*record)(void *context, const ZrReportedRecord *record);
    /* 1 when the host asks that every file be compared by content, as if no record were there;
     * the run still leaves one. */
    int32_t compareContents;
} ExportReportServices;

#ifdef __cplusplus
}
#endif

#endif
