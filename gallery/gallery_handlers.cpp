/*
 * Responds to the user's actions in a gallery run: picking a thumbnail, turning to another page,
 * reading the description list and drawing the rule beside the tabs. The selection lives in
 * moduleState() as an index plus a pointer to the highlighted record. The two change together
 * here, and the description callbacks read the index each time the list box asks. The tab control
 * and list box pass the first record as user data, which is indexed as the whole array.
 */
#include "gallery/gallery_handlers.h"

#include <string>

#include "gallery/control_values.h"
#include "gallery/gallery_records.h"
#include "gallery/module_state.h"
#include "gallery/thumbnail.h"
#include "panelkit/entry_guard.h"

namespace gallery {
namespace {

GallerySample *asSample(void *userData) { return static_cast<GallerySample *>(userData); }

// The texts of the selected sample's description, or null when there is no selection or no
// description callback. Asked anew every time: the gallery keeps nothing of it.
const char *const *selectedDescription(GallerySample *samples) {
    // The index counts across all pages, so samples must be the first record of the run, not the
    // record of some area.
    const std::int32_t selected = moduleState().selectedIndex;
    const GalleryRequest &request = *samples->request;
    if (selected < 0 || request.sampleDescription == nullptr) {
        return nullptr;
    }
    return request.sampleDescription(samples[selected].data);
}

} // namespace

void drawSampleArea(ControlRecord *control, void *sample, std::int32_t) {
    panelkit::guardEntry([&] { drawThumbnail(control, asSample(sample)); });
}

std::int32_t onSampleEvent(ControlRecord *control, void *userData) {
    panelkit::guardEntry([&] {
        ModuleState &state = moduleState();
        GallerySample *sample = asSample(userData);
        const GalleryPanelState &panelState = *sample->panelState;

        // The index moves before the previous thumbnail is redrawn, so that redraw already sees it
        // as no longer selected. The highlighted pointer still names the old sample until the next
        // line replaces it.
        state.selectedIndex = sample->index;
        drawThumbnail(state.highlighted->area, state.highlighted);
        state.highlighted = sample;
        writeText(panelState.infoControl, CA_VALUE, sample->request->sampleCaption(sample->data));
        drawThumbnail(control, sample);
        // The rows come from the selected sample's description, so the list box has to ask for
        // them again.
        panelState.listBox->drawControl(panelState.listBox, DM_REFRESH);
    });
    return 0;
}

std::int32_t onTabChange(ControlRecord *control, void *userData) {
    panelkit::guardEntry([&] {
        ModuleState &state = moduleState();
        GallerySample *samples = asSample(userData);
        const GalleryPanelState &panelState = *samples->panelState;

        const std::intptr_t tab = readInteger(control, CA_VALUE);
        // Picking the current page again must stop here: old and new areas would be the same
        // controls.
        if (tab < 0 || tab >= panelState.tabCount || tab == state.currentTab) {
            return;
        }
        const auto newTab = static_cast<std::int32_t>(tab);
        const std::int32_t perTab = panelState.rows * panelState.columns;
        // Samples are numbered page after page. With 2 rows and 3 columns a page holds 6, so going
        // from tab 0 to tab 2 gives oldFirst 0 and newFirst 12.
        const std::int32_t oldFirst = state.currentTab * perTab;
        const std::int32_t newFirst = newTab * perTab;

        // With nothing picked yet, turning the page selects the first sample of the new page.
        if (state.selectedIndex == -1) {
            state.selectedIndex = newFirst;
            state.highlighted = &samples[newFirst];
        }
        for (std::int32_t k = 0; k < perTab; ++k) {
            // A selection on the old page keeps its grid position: in a 2 by 3 grid, index 4 on
            // tab 0 becomes 16 on tab 2. The two pages' ranges don't overlap, so a moved index
            // can't match again later in the loop.
            if (state.selectedIndex == oldFirst + k) {
                state.selectedIndex = newFirst + k;
                state.highlighted = &samples[newFirst + k];
            }
            ControlRecord *oldArea = samples[oldFirst + k].area;
            ControlRecord *newArea = samples[newFirst + k].area;
            oldArea->drawControl(oldArea, DM_HIDE);
            newArea->drawControl(newArea, DM_NORMAL);
        }
        state.currentTab = newTab;
        panelState.listBox->drawControl(panelState.listBox, DM_REFRESH);
    });
    return 0;
}

std::int32_t countDescriptionRows(void *userData) {
    // One row is reported both without a description and after an exception; descriptionRow then
    // supplies an empty text for it. A description whose first entry is null counts as 0 rows.
    return panelkit::guardEntry(1, [&]() -> std::int32_t {
        const char *const *texts = selectedDescription(asSample(userData));
        if (texts == nullptr) {
            return 1;
        }
        std::int32_t count = 0;
        while (texts[count] != nullptr) {
            ++count;
        }
        return count;
    });
}

const char *descriptionRow(void *userData, std::int32_t row) {
    return panelkit::guardEntry("", [&]() -> const char * {
        const char *const *texts = selectedDescription(asSample(userData));
        if (texts == nullptr || row < 0) {
            return "";
        }
        // Walks from the start rather than indexing directly, so a row past the terminating null
        // yields an empty text instead of a read beyond the array.
        for (std::int32_t i = 0; texts[i] != nullptr; ++i) {
            if (i == row) {
                return texts[i];
            }
        }
        return "";
    });
}

std::int32_t onDescriptionEvent(ControlRecord *control, void *) {
    panelkit::guardEntry([&] { writeInteger(control, CA_VALUE, -1); });
    return 0;
}

void drawGalleryPanel(PanelRecord *panel, void *userData) {
    panelkit::guardEntry([&] {
        const auto *state = static_cast<const GalleryPanelState *>(userData);
        if (state == nullptr || state->tabControl == nullptr) {
            return;
        }
        std::int32_t panelWidth = 0;
        state->panelServices->getPanelAttr(panel, PA_WIDTH, &panelWidth);
        ControlRecord *tabs = state->tabControl;
        const std::int32_t left = readPixels(tabs, CA_FIELD_LEFT);
        const std::int32_t top = readPixels(tabs, CA_FIELD_TOP);
        const std::int32_t width = readPixels(tabs, CA_FIELD_WIDTH);
        const std::int32_t height = readPixels(tabs, CA_FIELD_HEIGHT);
        // The rule continues the bottom edge of the tabs to the right. With left 8, width 100, top
        // 10, height 20 and a panel 400 wide, it runs from x 110 to 384 at y 30.
        state->drawServices->drawLine(panel, COLOR_TAB_RULE, left + width + 2, top + height,
                                      panelWidth - left - 8, top + height);
    });
}

} // namespace gallery
