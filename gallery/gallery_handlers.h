// The handlers and callbacks that the gallery installs on its panel. The toolkit calls them
// with the user data they were installed with: an area's sample, or the first sample (the
// whole array) for the tab control and the list box, or the panel state. None lets an
// exception out.
#pragma once

#include <cstdint>

#include "host/zr_panels.h"

namespace gallery {

// CA_DRAW_HANDLER of every area; the mode is not examined.
void drawSampleArea(ControlRecord *control, void *sample, std::int32_t mode);
// CA_EVENT_HANDLER of every area: selects its sample.
std::int32_t onSampleEvent(ControlRecord *control, void *sample);
// CA_EVENT_HANDLER of the tab control: shows the picked page.
std::int32_t onTabChange(ControlRecord *control, void *samples);
// The list box's row count and rows: the selected sample's description.
std::int32_t countDescriptionRows(void *samples);
const char *descriptionRow(void *samples, std::int32_t row);
// CA_EVENT_HANDLER of the list box: no row stays selected.
std::int32_t onDescriptionEvent(ControlRecord *control, void *samples);
// PA_DRAW_HANDLER of the panel: the rule under the tab row.
void drawGalleryPanel(PanelRecord *panel, void *state);

} // namespace gallery
