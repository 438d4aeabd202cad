/*
 * Registers the gallery as a host service and prepares each call to it. Activation stores the
 * host's lookup in moduleState(), and showGallery needs it there to find the message and panel
 * services. A call then checks the grid, allocates the samples and creates the panel before
 * runGalleryPanel takes over. Failures before that point return directly, some with a message to
 * the user.
 */
#include "gallery/gallery_service.h"

#include <cstring>
#include <new>
#include <optional>

#include "gallery/gallery_panel.h"
#include "gallery/module_state.h"
#include "gallery/sample_memory.h"
#include "host/zr_services.h"
#include "panelkit/entry_guard.h"

namespace gallery {
namespace {

std::int32_t showGalleryEntry(GalleryRequest *request, const char *title,
                              const char *const *tabNames, std::int32_t columns,
                              std::int32_t rows) {
    // On a throw nothing was picked; the client's data block is only written after a pick.
    return panelkit::guardEntry(
        -1, [&] { return showGallery(request, title, tabNames, columns, rows); });
}

const GalleryService service = {0, showGalleryEntry};

} // namespace

std::int32_t activateGallery(std::int32_t, GlobalLookup lookup, void *local, void *) {
    auto *slot = static_cast<GlobalServiceSlot *>(local);
    if (std::strcmp(slot->serviceName, ZR_SERVICE_GALLERY) != 0) {
        return 3;
    }
    moduleState().lookup = lookup;
    // The slot's pointer is not const, hence the cast; the record itself is constant and must not
    // be written through it.
    slot->serviceData = const_cast<GalleryService *>(&service);
    return 0;
}

std::int32_t showGallery(GalleryRequest *request, const char *title, const char *const *tabNames,
                         std::int32_t columns, std::int32_t rows) {
    const GlobalLookup lookup = moduleState().lookup;
    // Looked up first because the later failures are reported through it; without it the call ends
    // silently.
    const auto *messages = static_cast<const MessageServices *>(lookup(ZR_SERVICE_MESSAGES, 0));
    if (messages == nullptr) {
        return 0;
    }
    const auto *panels = static_cast<const PanelServices *>(lookup(ZR_SERVICE_PANELS, 0));
    if (panels == nullptr) {
        messages->errorMessage("Unable to activate global ZRPanelServices",
                               "     please add plugin zrpanels.p");
        return 0;
    }

    // A null list means one page without tabs, while a list that holds only its terminating null
    // ends the call. Counting in 64 bits leaves the range check to sampleCount.
    std::int64_t tabCount = 1;
    if (tabNames != nullptr) {
        tabCount = 0;
        while (tabNames[tabCount] != nullptr) {
            ++tabCount;
        }
        if (tabCount == 0) {
            return 0;
        }
    }
    if (rows < 1 || columns < 1 || request->dataSize < 0) {
        return 0;
    }

    // A count beyond what an index can number is a block that cannot be held either.
    const std::optional<std::int32_t> count = sampleCount(tabCount, rows, columns);
    std::optional<SampleMemory> memory;
    // A count that is out of range and a failed allocation both leave memory empty, so one check
    // below reports either.
    try {
        if (count) {
            memory.emplace(*count, request->dataSize);
        }
    } catch (const std::bad_alloc &) {
    }
    if (!memory) {
        messages->errorMessage("Unable to allocate samples!", "     please add RAM");
        return 0;
    }

    // Created after the samples, so a failed allocation leaves no panel to destroy.
    PanelRecord *panel = panels->createPanel(title, const_cast<PanelServices *>(panels));
    if (panel == nullptr) {
        messages->errorMessage("Duoooh!:", "Unable to create panel");
        return -1;
    }
    // The narrowing loses nothing: rows and columns are at least 1, so the tab count can't exceed
    // the accepted sample count. For example, 3 tabs of 2 by 4 make 24 samples.
    const GalleryLayout layout{tabNames, static_cast<std::int32_t>(tabCount), rows, columns};
    return runGalleryPanel(panels, panel, request, layout, *memory);
}

const GalleryService &galleryService() { return service; }

} // namespace gallery
