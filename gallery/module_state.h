// Module-wide state of the gallery. The toolkit's handlers find the open run through it, so
// one gallery is open at a time per module.
#pragma once

#include <cstdint>

#include "gallery/gallery_records.h"
#include "host/zr_module.h"

namespace gallery {

struct ModuleState {
    GlobalLookup lookup = nullptr;        // from the latest successful activation
    std::int32_t selectedIndex = -1;      // -1: nothing selected
    std::int32_t currentTab = 0;          // the page whose grid is visible
    GallerySample *highlighted = nullptr; // drawn as selected last; the first sample at start
};

ModuleState &moduleState();

} // namespace gallery
