// A panel of the toolkit, destroyed when its owner leaves scope, whichever way it leaves.
#pragma once

#include "host/zr_panels.h"

namespace exporter {

class OwnedPanel {
public:
    OwnedPanel(const PanelServices *services, const char *title)
        : services_(services), panel_(services->createPanel(title, nullptr)) {}
    OwnedPanel(const OwnedPanel &) = delete;
    OwnedPanel &operator=(const OwnedPanel &) = delete;
    ~OwnedPanel() { destroy(); }

    // Null when the toolkit could not create it; every control added to it then fails.
    PanelRecord *get() const { return panel_; }

    void destroy() {
        if (panel_ != nullptr) {
            services_->destroyPanel(panel_);
            panel_ = nullptr;
        }
    }

private:
    const PanelServices *services_;
    PanelRecord *panel_;
};

} // namespace exporter
