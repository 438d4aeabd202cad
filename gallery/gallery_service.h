// The "ZRDesignGallery" global service: its activation and the gallery call it hands out.
#pragma once

#include <cstdint>

#include "host/zr_gallery.h"
#include "host/zr_module.h"

namespace gallery {

// 0 after storing the lookup and the service record's address in the GlobalServiceSlot at
// local; 3, storing nothing, when the slot names another service.
std::int32_t activateGallery(std::int32_t version, GlobalLookup lookup, void *local,
                             void *serverData);

// The index of the picked sample, copying its data block to the client; -1 when nothing was
// picked or the panel could not be built; 0 when the run could not start.
std::int32_t showGallery(GalleryRequest *request, const char *title, const char *const *tabNames,
                         std::int32_t columns, std::int32_t rows);

// The module's one service record; it never changes.
const GalleryService &galleryService();

} // namespace gallery
