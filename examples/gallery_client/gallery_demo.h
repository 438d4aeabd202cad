/*
 * The sample gallery client: a "ScenistGeneric" server named "ZR_GalleryDemo" whose local
 * record says how many pages, rows and columns of swatches to ask the gallery for, and
 * receives the pick. Plain C; compiles as C99 and as C++20.
 */
#ifndef ZR_GALLERY_DEMO_H
#define ZR_GALLERY_DEMO_H

#include <stdint.h>

#include "host/zr_module.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZR_GALLERY_DEMO_CLASS ZR_CLASS_GENERIC
#define ZR_GALLERY_DEMO_NAME "ZR_GalleryDemo"
#define ZR_GALLERY_DEMO_TITLE "Swatch Gallery"
#define ZR_GALLERY_DEMO_CAPTION_LENGTH 256

typedef struct GalleryDemoRequest {
    int32_t tabs; /* pages; 1 gives a single page without tabs */
    int32_t rows;
    int32_t columns;
    int32_t picked;                               /* out: showGallery's result */
    char caption[ZR_GALLERY_DEMO_CAPTION_LENGTH]; /* out: caption of the picked swatch */
} GalleryDemoRequest;

#ifdef __cplusplus
}
#endif

#endif
