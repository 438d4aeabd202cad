// The export panel while it is open: its controls, and the job whose choices it shows and
// takes back when the user confirms. The panel's handlers get it as their user data; nothing
// outside the panel holds a control.
#pragma once

#include "host/zr_panels.h"

namespace exporter {

struct ExportJob;

struct ExportPanelControls {
    ExportJob &job;
    PanelRecord *mainPanel = nullptr;
    ControlRecord *sceneFileText = nullptr;
    ControlRecord *changePathButton = nullptr;
    ControlRecord *contentPathInfo = nullptr;
    ControlRecord *projectNameField = nullptr;
    ControlRecord *deliveryToggle = nullptr;
    ControlRecord *siteField = nullptr;
    ControlRecord *loginField = nullptr;
    ControlRecord *passwordField = nullptr;
    ControlRecord *portField = nullptr;
    ControlRecord *helpButton = nullptr;
    ControlRecord *aboutButton = nullptr;
};

} // namespace exporter
