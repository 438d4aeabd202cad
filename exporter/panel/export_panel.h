// The main export panel: the user chooses the export content directory and a project name;
// on OK the choices go into the job and every destination path is derived from them.
#pragma once

#include <cstdint>

#include "exporter/core/exporter_title.h"
#include "host/zr_module.h"
#include "host/zr_panels.h"

namespace exporter {

struct ExportJob;
struct ExportPanelControls;

inline constexpr const char *EXPORT_PANEL_TITLE = EXPORTER_TITLE;
// The labels of the controls a user works on the panel.
inline constexpr const char *CHANGE_PATH_LABEL = "Change Export Content Path";
inline constexpr const char *PROJECT_NAME_LABEL = "Project Name (leave blank for none)";

// Returns 1 when the user confirmed (the job's destination fields then set), 0 when a control
// could not be created (the user has been told), FAILED_STATUS when the user cancelled.
// lookup only travels to the Help and About buttons.
std::int32_t runExportPanel(GlobalLookup lookup, ExportJob &job);

// The Change button: asks the host's file requester for the content directory. Returns 1
// when the displayed path was set (or a requester is already open), else 0.
std::int32_t chooseContentDirectory(ControlRecord *control, ExportPanelControls &controls);

// The delivery toggle greys its four fields out or brings them back; returns 0.
std::int32_t onDeliveryToggle(ControlRecord *control, const ExportPanelControls &controls);

// Draws the panel's two separators.
void drawExportPanel(PanelRecord *panel, const ExportPanelControls &controls);

} // namespace exporter
