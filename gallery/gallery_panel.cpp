/*
 * Builds the gallery's controls, runs the panel and hands the picked sample's data back to the
 * client. runGalleryPanel sets up the shared panel state and the clean-up guard, then buildPanel
 * adds the tabs, the thumbnail grid, the info control and the list box in that order. The handlers
 * get their records through user data, so the sample memory and the panel state have to stay in
 * place until the panel is destroyed. The pick itself comes back through moduleState(), which the
 * handlers change while the panel is open.
 */
#include "gallery/gallery_panel.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>

#include "gallery/control_values.h"
#include "gallery/gallery_handlers.h"
#include "gallery/module_state.h"
#include "gallery/thumbnail.h"
#include "panelkit/layout.h"

namespace gallery {
namespace {

constexpr std::int32_t LIST_BOX_VISIBLE_ROWS = 4;
constexpr std::int32_t LIST_BOX_NARROWING = 12;

// Destroys every raster made so far and then the panel, however the run ends.
class PanelCleanup {
public:
    // Takes over the panel but only borrows the samples, whose memory must outlive this object.
    PanelCleanup(const PanelServices *services, PanelRecord *panel,
                 std::span<GallerySample> samples)
        : services_(services), panel_(panel), samples_(samples) {}
    // A copy would destroy the same rasters and panel a second time.
    PanelCleanup(const PanelCleanup &) = delete;
    PanelCleanup &operator=(const PanelCleanup &) = delete;
    ~PanelCleanup() {
        for (GallerySample &sample : samples_) {
            // A run that stopped halfway leaves samples without a raster; those are skipped.
            if (sample.raster != nullptr) {
                ORastDestroy(sample.raster);
                sample.raster = nullptr;
            }
        }
        services_->destroyPanel(panel_);
    }

private:
    const PanelServices *services_;
    PanelRecord *panel_;
    std::span<GallerySample> samples_;
};

ControlRecord *addTabControl(const PanelServices *services, PanelRecord *panel,
                             const char *const *tabNames) {
    ControlDesc desc{};
    desc.type = VAL_CHOICE;
    desc.shape.choice.items = tabNames;
    desc.shape.choice.zero = 0;
    return services->addControl(panel, ZR_TAB_CHOICE_CONTROL, &desc, "");
}

ControlRecord *addArea(const PanelServices *services, PanelRecord *panel) {
    ControlDesc desc{};
    desc.type = VAL_AREA;
    desc.shape.area.width = THUMBNAIL_SIZE;
    desc.shape.area.height = THUMBNAIL_SIZE;
    return services->addControl(panel, ZR_AREA_CONTROL, &desc, "");
}

// The width is computed in 64 bits and capped, so a huge column count can't overflow: 4 columns
// give 416 / 8 = 52.
ControlRecord *addInfoControl(const PanelServices *services, PanelRecord *panel,
                              std::int32_t columns) {
    ControlDesc desc{};
    desc.type = VAL_STRING;
    // 13 width units per column of thumbnails.
    desc.shape.string.width = static_cast<std::int32_t>(std::min<std::int64_t>(
        std::int64_t{columns} * 104 / 8, std::numeric_limits<std::int32_t>::max()));
    return services->addControl(panel, ZR_INFO_CONTROL, &desc, "");
}

ControlRecord *addListBox(const PanelServices *services, PanelRecord *panel, std::int32_t width) {
    ControlDesc desc{};
    desc.type = VAL_LIST;
    desc.shape.list.width = width;
    desc.shape.list.visibleRows = LIST_BOX_VISIBLE_ROWS;
    desc.shape.list.zero = 0;
    // The toolkit pulls the rows through these two callbacks, which find the samples through the
    // user data that buildPanel sets on the control.
    desc.shape.list.count = countDescriptionRows;
    desc.shape.list.item = descriptionRow;
    return services->addControl(panel, ZR_LIST_BOX_CONTROL, &desc, "Description");
}

// Adds the areas of every page, generating and rendering each sample in index order. False
// when an area cannot be added.
bool addSampleGrid(const PanelServices *services, PanelRecord *panel, const GalleryRequest *request,
                   const GalleryLayout &layout, GalleryPanelState *panelState,
                   SampleMemory &memory) {
    std::span<GallerySample> samples = memory.samples();
    const auto count = static_cast<std::int32_t>(samples.size());
    std::int32_t gridLeft = 0;
    std::int32_t gridTop = 0;
    // Runs on across rows and pages, so a sample's index is t * rows * columns + r * columns + c.
    // With 2 rows and 3 columns, the last area of the second page is 6 + 3 + 2 = 11. onTabChange
    // relies on this numbering.
    std::int32_t i = 0;
    for (std::int32_t t = 0; t < layout.tabCount; ++t) {
        for (std::int32_t r = 0; r < layout.rows; ++r) {
            for (std::int32_t c = 0; c < layout.columns; ++c, ++i) {
                ControlRecord *area = addArea(services, panel);
                if (area == nullptr) {
                    // Areas and rasters made so far are left to PanelCleanup in the caller.
                    return false;
                }
                GallerySample &sample = samples[i];
                sample.area = area;
                // Every page's grid starts where the first page's grid does.
                if (r == 0 && c == 0) {
                    // The first area of the first page supplies the position, and the first area
                    // of each later page is moved onto it. The pages therefore overlap, and only
                    // one may be visible at a time.
                    if (t == 0) {
                        gridLeft = readPixels(area, CA_LEFT);
                        gridTop = readPixels(area, CA_TOP);
                    } else {
                        writeInteger(area, CA_LEFT, gridLeft);
                        writeInteger(area, CA_TOP, gridTop);
                    }
                }
                // The record is completed before the area gets its address and handlers, since a
                // handler reads the request and panel state through it.
                sample.index = i;
                sample.width = THUMBNAIL_SIZE;
                sample.height = THUMBNAIL_SIZE;
                sample.request = request;
                sample.raster = ORastCreate(THUMBNAIL_SIZE, THUMBNAIL_SIZE, 0);
                sample.panelState = panelState;
                sample.data = memory.block(i);
                // The client fills the sample's own block here, so this has to come before the
                // thumbnail is rendered.
                request->generateSample(request->clientData, sample.data, i, count);
                renderThumbnail(&sample);
                writePointer(area, CA_USER_DATA, &sample);
                writePointer(area, CA_DRAW_HANDLER, &drawSampleArea);
                writePointer(area, CA_EVENT_HANDLER, &onSampleEvent);
                // The first column has no left neighbour in its row; for the others, the previous
                // index is that neighbour.
                if (c > 0) {
                    panelkit::placeInRow(samples[i - 1].area, area);
                }
                // buildPanel has set the current tab to 0, so every page but the first starts
                // hidden.
                if (t != moduleState().currentTab) {
                    area->drawControl(area, DM_HIDE);
                }
            }
        }
    }
    return true;
}

// Builds the controls around the samples. False when a control cannot be added.
bool buildPanel(const PanelServices *services, PanelRecord *panel, const GalleryRequest *request,
                const GalleryLayout &layout, GalleryPanelState *panelState, SampleMemory &memory) {
    GallerySample *samples = memory.samples().data();
    ModuleState &state = moduleState();

    // A single page gets no tab control; the pointer stays null, which drawGalleryPanel checks
    // before drawing its rule.
    if (layout.tabCount > 1) {
        panelState->tabControl = addTabControl(services, panel, layout.tabNames);
        if (panelState->tabControl == nullptr) {
            return false;
        }
        writePointer(panelState->tabControl, CA_USER_DATA, samples);
        writePointer(panelState->tabControl, CA_EVENT_HANDLER, &onTabChange);
    }

    // Starts at the first sample although nothing is selected, so that onSampleEvent has a
    // thumbnail to redraw on the first pick.
    state.highlighted = samples;
    state.currentTab = 0;
    if (!addSampleGrid(services, panel, request, layout, panelState, memory)) {
        return false;
    }
    // Minus one means no selection: the description callbacks then give one empty row, and closing
    // the panel without a pick returns -1.
    state.selectedIndex = -1;

    ControlRecord *info = addInfoControl(services, panel, layout.columns);
    panelState->infoControl = info;
    if (info == nullptr) {
        return false;
    }
    ControlRecord *list =
        addListBox(services, panel, readPixels(info, CA_FIELD_WIDTH) - LIST_BOX_NARROWING);
    panelState->listBox = list;
    if (list == nullptr) {
        return false;
    }
    writePointer(list, CA_USER_DATA, samples);
    writePointer(list, CA_EVENT_HANDLER, &onDescriptionEvent);

    // The list box's field goes right under the info control's field.
    const std::int32_t left = readPixels(info, CA_FIELD_LEFT) - readPixels(list, CA_FIELD_LEFT) +
                              readPixels(list, CA_LEFT);
    const std::int32_t top = readPixels(list, CA_TOP);
    // CA_LEFT places the whole control, so its distance to the field is taken into account. With
    // the info field at 90, the list field at 80 and the list at 10, left becomes 20 and the list
    // field lands on 90.
    writeInteger(list, CA_LEFT, left);
    writeInteger(list, CA_TOP, top);
    // No row starts selected, the same state that onDescriptionEvent restores after a click.
    writeInteger(list, CA_VALUE, -1);

    services->setPanelAttr(panel, PA_USER_DATA, panelState);
    services->setPanelAttr(panel, PA_DRAW_HANDLER, reinterpret_cast<void *>(&drawGalleryPanel));
    return true;
}

} // namespace

std::int32_t runGalleryPanel(const PanelServices *services, PanelRecord *panel,
                             const GalleryRequest *request, const GalleryLayout &layout,
                             SampleMemory &memory) {
    // Declared before the clean-up: the panel may still hold it while it is destroyed.
    GalleryPanelState panelState{};
    panelState.rows = layout.rows;
    panelState.columns = layout.columns;
    panelState.tabCount = layout.tabCount;
    panelState.panelServices = services;
    panelState.drawServices = services->drawServices;
    panelState.surface = panel->surface;
    // From here on, every return destroys the rasters and the panel.
    PanelCleanup cleanup(services, panel, memory.samples());

    if (!buildPanel(services, panel, request, layout, &panelState, memory)) {
        return -1;
    }
    // Zero means the panel was not confirmed, so a selection made in it is dropped.
    if (services->openPanel(panel, OPEN_FLAGS_GALLERY) == 0) {
        return -1;
    }
    const std::int32_t selected = moduleState().selectedIndex;
    const auto count = static_cast<std::int32_t>(memory.samples().size());
    // Confirming without a pick leaves the index at -1, which must not reach the block lookup
    // below.
    if (selected < 0 || selected >= count) {
        return -1;
    }
    // The client's block is also what generateSample received as input; it is overwritten only
    // now, after a confirmed pick. A data size of 0 leaves nothing to copy.
    if (request->dataSize > 0) {
        std::memcpy(request->clientData, memory.block(selected),
                    static_cast<std::size_t>(request->dataSize));
    }
    return selected;
}

} // namespace gallery
