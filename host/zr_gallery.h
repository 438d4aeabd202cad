/*
 * The "ZRDesignGallery" global service as its clients see it. Plain C; compiles as C99 and
 * as C++20.
 */
#ifndef ZR_GALLERY_H
#define ZR_GALLERY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZR_SERVICE_GALLERY "ZRDesignGallery"

typedef struct GalleryRequest {
    void *clientData; /* dataSize bytes; overwritten with the picked sample's block */
    int32_t dataSize;
    /* Required: the caption shown when the user selects a sample; never 0. The text is the
     * client's; the gallery copies it before it calls the client again. */
    const char *(*sampleCaption)(void *sampleData);
    /* Optional: rows of the description list, ended by a null entry. The rows are the
     * client's; the gallery asks anew each time it draws them and keeps none. */
    const char *const *(*sampleDescription)(void *sampleData);
    /* Required: fills a zero-filled sample block; called once per sample in index order. */
    int32_t (*generateSample)(void *clientData, void *sampleData, int32_t index, int32_t count);
    /* Required: writes red, green, blue (0 to 255) at colour for u, v in [0, 1). */
    int32_t (*evaluateSample)(void *sampleData, float u, float v, unsigned char *colour);
} GalleryRequest;

/* The request, title and tab names are the caller's and are read during the call only. */
typedef int32_t (*ShowGalleryFunc)(GalleryRequest *request, const char *title,
                                   const char *const *tabNames, int32_t columns, int32_t rows);

/* The gallery module's; valid while the module is loaded. */
typedef struct GalleryService {
    int32_t reserved; /* 0 at all times */
    ShowGalleryFunc showGallery;
} GalleryService;

#ifdef __cplusplus
}
#endif

#endif
