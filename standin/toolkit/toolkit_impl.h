// The toolkit's inner state, shared by the service callbacks, the painter and the scripted
// user. Not part of the toolkit's interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/zr_panels.h"
#include "standin/toolkit/records.h"
#include "standin/toolkit/toolkit.h"
#include "standin/toolkit/user_action.h"
#include "standin/zrtools2/zr_surface.h"

namespace standin {

// The C records handed to modules. Each begins with the record the host header describes,
// so a live record's pointer is a pointer to its whole handle.
struct PanelHandle {
    PanelRecord record;
    std::size_t id;
};

struct ControlHandle {
    ControlRecord ops;
    std::size_t id;
};

struct PanelEntry {
    PanelState state;
    std::unique_ptr<PanelHandle> handle; // null once destroyed
    std::unique_ptr<ZrSurface> surface;  // null for a panel without surface or destroyed
    std::vector<std::uint32_t> pixels;   // what the surface points to
};

struct ControlEntry {
    ControlState state;
    std::unique_ptr<ControlHandle> handle; // null once its panel was destroyed
};

struct Toolkit::Impl {
    PanelServices services{};
    DrawServices drawServices{};

    std::vector<std::unique_ptr<PanelEntry>> panels;
    std::vector<std::unique_ptr<ControlEntry>> controls;
    // The records handed out and not yet destroyed, so a stale or foreign pointer is refused
    // instead of followed.
    std::set<const PanelRecord *> livePanels;
    std::set<const ControlRecord *> liveControls;
    std::vector<ToolkitCall> calls;

    std::map<std::string, std::deque<std::vector<UserAction>>, std::less<>> scripts;

    bool failEveryPanel = false;
    bool withoutSurface = false;
    std::set<std::string, std::less<>> failingPanelTitles;
    std::set<std::string, std::less<>> failingLabels;
    std::set<ControlType> failingTypes;
    std::int32_t failingAddCall = 0;
    std::int32_t addControlCalls = 0;

    void record(ToolkitCall call) { calls.push_back(std::move(call)); }

    // Live records only; null for anything else (a stale or foreign pointer).
    PanelEntry *findPanel(const PanelRecord *record);
    ControlEntry *findControl(const ControlRecord *record);
    PanelEntry &panelOf(const ControlEntry &control) { return *panels[control.state.panel]; }

    std::int32_t panelWidth(const PanelEntry &panel) const;
    std::int32_t panelHeight(const PanelEntry &panel) const;
    // Grows or shrinks the surface to the panel's size, keeping what overlaps.
    void fitSurface(PanelEntry &panel);

    // drawControl: paints the control per mode and calls its handler and list callbacks.
    void drawControl(ControlEntry &control, std::int32_t mode);
    // Paints the control's look in its current state; no callbacks.
    void paintControl(ControlEntry &control);
    // Clears the surface, draws every control that is not hidden, calls the panel handler.
    void redrawPanel(PanelEntry &panel);
    void fetchListRows(ControlEntry &control);
    void callEventHandler(ControlEntry &control);

    // openPanel: draws the panel and plays its script; true when confirmed.
    bool runPanel(PanelEntry &panel);

    void destroyPanel(PanelEntry &panel);
};

// Log entries; `numbers` only for the drawing services.
ToolkitCall callOf(std::string op, std::size_t panel, std::size_t control = NO_ID,
                   std::int32_t code = 0, std::intptr_t value = 0, std::string text = {},
                   std::string label = {});
ToolkitCall drawCallOf(std::string op, std::size_t panel, std::int32_t code,
                       std::vector<std::int32_t> numbers);

inline std::size_t idOf(const PanelEntry *entry) { return entry ? entry->state.id : NO_ID; }
inline std::size_t idOf(const ControlEntry *entry) { return entry ? entry->state.id : NO_ID; }

// The toolkit's callbacks reach its state through this; null while no Toolkit exists.
Toolkit::Impl *currentToolkit();

// Fills the services and drawServices tables of a new toolkit.
void installServices(Toolkit::Impl &impl);

} // namespace standin
