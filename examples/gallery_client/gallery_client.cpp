// The demo client's module file: one server that asks the gallery, found through the host's
// lookup like any other service, for pages of swatches and reports the pick.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "examples/gallery_client/gallery_demo.h"
#include "examples/gallery_client/swatch.h"
#include "host/zr_gallery.h"
#include "host/zr_module.h"

namespace {

using gallery_client::Swatch;

// Asks the host's gallery service to show pages of swatches and writes the pick back into the
// caller's record. The host reaches activate through the descriptor and its server table; activate
// passes the record to runDemo, which looks up the service and hands it a request holding the four
// swatch callbacks. Those callbacks treat sampleData as a Swatch, so the request's dataSize has to
// stay the size of that type.
const Swatch &asSwatch(const void *sampleData) { return *static_cast<const Swatch *>(sampleData); }

const char *swatchCaption(void *sampleData) { return asSwatch(sampleData).caption; }

// The gallery reads the rows at once and keeps none of them, so one set of rows is enough.
const char *const *swatchDescription(void *sampleData) {
    static char rows[3][48];
    // The entries point into rows, so refilling rows updates the table; a later call overwrites
    // the text of an earlier one.
    static const char *const table[] = {rows[0], rows[1], rows[2], nullptr};
    const Swatch &swatch = asSwatch(sampleData);
    std::snprintf(rows[0], sizeof rows[0], "Pattern: %s",
                  gallery_client::patternName(swatch.pattern));
    // The cast drops the fraction, so a hue of 359.9 reads 359.
    std::snprintf(rows[1], sizeof rows[1], "Hue: %d degrees", static_cast<int>(swatch.hue));
    std::snprintf(rows[2], sizeof rows[2], "Colours: #%02X%02X%02X / #%02X%02X%02X", swatch.base[0],
                  swatch.base[1], swatch.base[2], swatch.accent[0], swatch.accent[1],
                  swatch.accent[2]);
    return table;
}

int32_t generateSwatch(void *, void *sampleData, int32_t index, int32_t) {
    gallery_client::makeSwatch(*static_cast<Swatch *>(sampleData), index);
    return 1;
}

int32_t evaluateSwatch(void *sampleData, float u, float v, unsigned char *colour) {
    gallery_client::swatchColour(asSwatch(sampleData), u, v, colour);
    return 1;
}

// "Page 1", "Page 2", ...; a single page goes without tabs.
std::vector<std::string> pageNames(int32_t tabs) {
    std::vector<std::string> names;
    for (int32_t page = 1; page <= tabs; ++page) {
        names.push_back("Page " + std::to_string(page));
    }
    return names;
}

void runDemo(GlobalLookup lookup, GalleryDemoRequest &demo) {
    // Set before the lookup, so a missing service leaves -1 and an empty caption.
    demo.picked = -1;
    demo.caption[0] = '\0';
    const auto *service = static_cast<const GalleryService *>(lookup(ZR_SERVICE_GALLERY, 0));
    if (service == nullptr) {
        return;
    }

    // Must outlive tabList and stay unmodified, since tabList holds pointers into these strings.
    const std::vector<std::string> names = pageNames(demo.tabs);
    std::vector<const char *> tabList;
    for (const std::string &name : names) {
        tabList.push_back(name.c_str());
    }
    tabList.push_back(nullptr);

    Swatch picked{};
    GalleryRequest request{};
    request.clientData = &picked;
    request.dataSize = static_cast<int32_t>(sizeof picked);
    request.sampleCaption = swatchCaption;
    request.sampleDescription = swatchDescription;
    request.generateSample = generateSwatch;
    request.evaluateSample = evaluateSwatch;

    // With tabs at 3 the list is "Page 1", "Page 2", "Page 3" and a closing null.
    const char *const *tabs = demo.tabs == 1 ? nullptr : tabList.data();
    demo.picked =
        service->showGallery(&request, ZR_GALLERY_DEMO_TITLE, tabs, demo.columns, demo.rows);
    if (demo.picked >= 0) {
        std::snprintf(demo.caption, sizeof demo.caption, "%s", picked.caption);
    }
}

intptr_t startup() { return 4; }

void shutdown(intptr_t) {}

int32_t activate(int32_t, GlobalLookup lookup, void *local, void *) {
    // No exception may cross into the host; the return is 0 either way, and the outcome is read
    // from the record.
    try {
        if (local != nullptr) {
            runDemo(lookup, *static_cast<GalleryDemoRequest *>(local));
        }
    } catch (...) {
    }
    return 0;
}

const ServerEntry serverTable[] = {
    {ZR_GALLERY_DEMO_CLASS, ZR_GALLERY_DEMO_NAME, activate},
    {nullptr, nullptr, nullptr},
};

} // namespace

// The extern "C" also gives this const object external linkage, which a namespace-scope const
// otherwise lacks.
extern "C" ZR_EXPORT const ModuleDescriptor _mod_descrip = {
    ZR_SYNC_MAGIC, ZR_MODULE_VERSION, ZR_PLATFORM_CODE, startup, shutdown, serverTable,
};
