/*
 * Keeps the panels, controls and call log behind the host's panel callbacks and turns them into
 * pixels. Callbacks reach the state through currentToolkit(), while holders of a Toolkit use its
 * methods, which largely forward to Impl. Drawing starts in redrawPanel or drawControl and meets
 * in renderControl, which fits the surface, refetches list rows, paints the look and then calls
 * the module's handler. Ids are indexes into the panel and control vectors; destroyPanel leaves
 * the entries in place, so their state can still be read by id after the C records are gone.
 */
#include "standin/toolkit/toolkit.h"

#include <algorithm>
#include <stdexcept>

#include "standin/toolkit/control_look.h"
#include "standin/toolkit/toolkit_impl.h"
#include "standin/toolkit/window_frame.h"

namespace standin {

namespace {

// Neither pointer owns anything. Both are set together as the last step of the constructor and
// cleared together in the destructor.
Toolkit *liveToolkit = nullptr;
Toolkit::Impl *liveImpl = nullptr;

// A control moved far away must not make the toolkit allocate a giant surface.
constexpr std::int32_t MAX_SURFACE_SIDE = 4096;

} // namespace

ToolkitCall callOf(std::string op, std::size_t panel, std::size_t control, std::int32_t code,
                   std::intptr_t value, std::string text, std::string label) {
    ToolkitCall call;
    call.op = std::move(op);
    call.panel = panel;
    call.control = control;
    call.code = code;
    call.value = value;
    call.text = std::move(text);
    call.label = std::move(label);
    return call;
}

// The control is NO_ID, so a drawing entry is tied to its panel alone and panelCallLines finds it
// by panel id.
ToolkitCall drawCallOf(std::string op, std::size_t panel, std::int32_t code,
                       std::vector<std::int32_t> numbers) {
    ToolkitCall call = callOf(std::move(op), panel, NO_ID, code);
    call.numbers = std::move(numbers);
    return call;
}

Toolkit::Impl *currentToolkit() { return liveImpl; }

// ---- Impl ----

PanelEntry *Toolkit::Impl::findPanel(const PanelRecord *record) {
    // The set compares pointer values only, so a stale pointer is refused without being read. The
    // cast below is valid only after this test, and only while record stays the first member of
    // PanelHandle.
    if (!livePanels.contains(record)) {
        return nullptr;
    }
    return panels[reinterpret_cast<const PanelHandle *>(record)->id].get();
}

ControlEntry *Toolkit::Impl::findControl(const ControlRecord *record) {
    if (!liveControls.contains(record)) {
        return nullptr;
    }
    return controls[reinterpret_cast<const ControlHandle *>(record)->id].get();
}

// A width that was set wins even if controls reach past it. Otherwise hidden controls count like
// shown ones: a rightmost edge at 120 gives 128, and a panel without controls gives 8.
std::int32_t Toolkit::Impl::panelWidth(const PanelEntry &panel) const {
    if (panel.state.width) {
        return *panel.state.width;
    }
    std::int32_t right = 0;
    for (const auto id : panel.state.controls) {
        right = std::max(right, controls[id]->state.outer.right());
    }
    return right + placement::LEFT_MARGIN;
}

std::int32_t Toolkit::Impl::panelHeight(const PanelEntry &panel) const {
    if (panel.state.height) {
        return *panel.state.height;
    }
    std::int32_t bottom = 0;
    for (const auto id : panel.state.controls) {
        bottom = std::max(bottom, controls[id]->state.outer.bottom());
    }
    return bottom + placement::TOP_MARGIN;
}

// Rebuilds the pixel buffer when the panel's size has changed. Whatever draws after a control was
// added, moved or resized has to call this first, or the surface still has the old size.
void Toolkit::Impl::fitSurface(PanelEntry &panel) {
    ZrSurface *surface = panel.surface.get();
    if (surface == nullptr) {
        return;
    }
    // The clamp also turns a negative set size into 0, which keeps the size_t product below from
    // wrapping to a huge value.
    const std::int32_t width = std::clamp(panelWidth(panel), 0, MAX_SURFACE_SIDE);
    const std::int32_t height = std::clamp(panelHeight(panel), 0, MAX_SURFACE_SIDE);
    if (width == surface->width && height == surface->height) {
        return;
    }
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), palette::BACKGROUND);
    const std::int32_t keepWidth = std::min(width, surface->width);
    const std::int32_t keepHeight = std::min(height, surface->height);
    // Rows are copied one at a time because the stride changes with the width: growing from 100 to
    // 120 pixels moves the start of row 2 from index 200 to 240.
    for (std::int32_t y = 0; y < keepHeight; ++y) {
        std::copy_n(panel.pixels.begin() + static_cast<std::ptrdiff_t>(y) * surface->width,
                    keepWidth, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    panel.pixels = std::move(pixels);
    surface->width = width;
    surface->height = height;
    // The surface only borrows panel.pixels, and the move above replaced that storage, so the
    // pointer must be renewed here. An empty buffer is given as null.
    surface->pixels = panel.pixels.empty() ? nullptr : panel.pixels.data();
}

void Toolkit::Impl::paintControl(ControlEntry &control) {
    paintControlLook(panelOf(control).surface.get(), control.state);
}

void Toolkit::Impl::fetchListRows(ControlEntry &control) {
    ControlState &state = control.state;
    // Clearing comes before the callback check, so a list box without a count callback ends up
    // with no rows instead of old ones. The fetch is counted either way.
    state.listRows.clear();
    ++state.listFetches;
    if (state.listCount == nullptr) {
        return;
    }
    auto *userData = reinterpret_cast<void *>(state.userData);
    const std::int32_t count = state.listCount(userData);
    // The log keeps the count as the module gave it, before the clamp: -3 is logged as -3 and
    // yields no rows.
    record(callOf("listCount", NO_ID, state.id, 0, count));
    // A list box shows a handful of rows; the cap keeps a wild count from exhausting memory.
    const std::int32_t rows = std::clamp(count, 0, 100000);
    for (std::int32_t row = 0; row < rows; ++row) {
        const char *text = state.listItem ? state.listItem(userData, row) : nullptr;
        // A null text still adds an empty row, so positions in listRows stay equal to the module's
        // row numbers.
        state.listRows.emplace_back(text == nullptr ? "" : text);
        record(callOf("listItem", NO_ID, state.id, 0, row, state.listRows.back()));
    }
}

void Toolkit::Impl::callEventHandler(ControlEntry &control) {
    if (control.state.eventHandler == 0 || !control.handle) {
        return;
    }
    // Logged before the call, so that whatever the handler does through the services appears after
    // this entry.
    record(callOf("eventHandler", NO_ID, control.state.id));
    const auto handler = reinterpret_cast<EventHandler>(control.state.eventHandler);
    handler(&control.handle->ops, reinterpret_cast<void *>(control.state.userData));
}

namespace {

// Shared by single draws and whole-panel redraws. The mode is only logged and passed to an area's
// handler; the look itself comes from control.state, which the caller must have updated
// beforehand.
void renderControl(Toolkit::Impl &impl, ControlEntry &control, std::int32_t mode) {
    // The control may have moved past the old edge since the last draw, so the surface is fitted
    // before anything is painted.
    impl.fitSurface(impl.panelOf(control));
    // A list box shows the rows it asks for now.
    if (!control.state.hidden() && control.state.type == ControlType::ListBox) {
        impl.fetchListRows(control);
    }
    // Painting follows the fetch so the new rows are seen, and precedes the area handler so the
    // module's drawing lands on top. A hidden control is painted too, but none of its callbacks
    // run.
    impl.paintControl(control);
    if (control.state.hidden()) {
        return;
    }
    if (control.state.type == ControlType::Area && control.state.drawHandler != 0 &&
        control.handle) {
        impl.record(callOf("areaDrawHandler", NO_ID, control.state.id, mode));
        const auto handler = reinterpret_cast<AreaDrawHandler>(control.state.drawHandler);
        handler(&control.handle->ops, reinterpret_cast<void *>(control.state.userData), mode);
    }
}

} // namespace

void Toolkit::Impl::drawControl(ControlEntry &control, std::int32_t mode) {
    ControlState &state = control.state;
    // Each requested mode is kept here, even an unknown one. Only the three modes tested next
    // change drawMode; DM_REFRESH draws with the mode already stored.
    state.drawModes.push_back(mode);
    if (mode == DM_HIDE || mode == DM_NORMAL || mode == DM_DISABLED) {
        state.drawMode = mode;
    } else if (mode != DM_REFRESH) {
        return; // an unknown mode is only recorded
    }
    renderControl(*this, control, mode);
}

void Toolkit::Impl::redrawPanel(PanelEntry &panel) {
    fitSurface(panel);
    if (panel.surface) {
        // fitSurface keeps the old picture where the sizes overlap, so it has to be wiped before
        // the controls are drawn again.
        std::fill(panel.pixels.begin(), panel.pixels.end(), palette::BACKGROUND);
    }
    // Handlers may add controls; the ones present when the redraw began are drawn.
    const std::vector<std::size_t> ids = panel.state.controls;
    for (const auto id : ids) {
        ControlEntry &control = *controls[id];
        // The handler of a control drawn earlier in this loop may have destroyed the panel. If the
        // last one did, the handle test after the loop stops the panel handler.
        if (panel.state.destroyed) {
            return;
        }
        if (!control.state.hidden()) {
            // This bypasses drawControl, so a panel redraw neither adds to drawModes nor changes a
            // control's stored mode.
            renderControl(*this, control, control.state.disabled() ? DM_DISABLED : DM_NORMAL);
        }
    }
    if (panel.state.drawHandler != 0 && panel.handle) {
        record(callOf("panelDrawHandler", panel.state.id));
        const auto handler = reinterpret_cast<PanelDrawHandler>(panel.state.drawHandler);
        handler(&panel.handle->record, reinterpret_cast<void *>(panel.state.userData));
    }
}

// Ends the life of the C records but keeps the entries and their state, including the last shown
// picture. Removing entries would shift the later ids, which are vector indexes.
void Toolkit::Impl::destroyPanel(PanelEntry &panel) {
    for (const auto id : panel.state.controls) {
        ControlEntry &control = *controls[id];
        // The address must leave the live set along with the handle, or findControl would accept
        // and follow a freed pointer.
        liveControls.erase(control.state.address);
        control.handle.reset();
        control.state.alive = false;
    }
    livePanels.erase(panel.state.address);
    panel.handle.reset();
    panel.surface.reset();
    panel.pixels = {};
    // Code that called a handler holds a reference to this entry and reads this flag afterwards to
    // learn that the panel is gone.
    panel.state.destroyed = true;
}

// ---- Toolkit ----

Toolkit::Toolkit() {
    if (liveToolkit != nullptr) {
        throw std::logic_error("only one panel toolkit may exist at a time");
    }
    impl_ = std::make_unique<Impl>();
    installServices(*impl_);
    // Published only once the services are installed, so an exception earlier in the constructor
    // leaves no dangling pointer behind.
    liveToolkit = this;
    liveImpl = impl_.get();
}

Toolkit::~Toolkit() {
    // The destructor body runs before impl_ is released, so currentToolkit() already returns null
    // while the entries are being freed.
    liveToolkit = nullptr;
    liveImpl = nullptr;
}

Toolkit *Toolkit::current() { return liveToolkit; }

const PanelServices *Toolkit::services() const { return &impl_->services; }

void Toolkit::script(std::string PANEL_TITLE, std::vector<UserAction> actions) {
    impl_->scripts[std::move(PANEL_TITLE)].push_back(std::move(actions));
}

std::size_t Toolkit::pendingScripts(std::string_view PANEL_TITLE) const {
    const auto found = impl_->scripts.find(PANEL_TITLE);
    // A title whose scripts have all been played keeps an empty queue in the map, so it reports 0
    // just like an unknown title.
    return found == impl_->scripts.end() ? 0 : found->second.size();
}

void Toolkit::failEveryCreatePanel(bool on) { impl_->failEveryPanel = on; }

void Toolkit::failCreatePanelTitled(std::string title) {
    impl_->failingPanelTitles.insert(std::move(title));
}

void Toolkit::failAddControlLabelled(std::string label) {
    impl_->failingLabels.insert(std::move(label));
}

void Toolkit::failAddControlOfType(ControlType type) { impl_->failingTypes.insert(type); }

void Toolkit::failAddControlCall(std::int32_t nth) { impl_->failingAddCall = nth; }

void Toolkit::createPanelsWithoutSurface(bool on) { impl_->withoutSurface = on; }

const std::vector<ToolkitCall> &Toolkit::calls() const { return impl_->calls; }

std::vector<std::string> Toolkit::callLines(std::string_view op) const {
    std::vector<std::string> lines;
    for (const auto &call : impl_->calls) {
        if (op.empty() || call.op == op) {
            lines.push_back(call.describe());
        }
    }
    return lines;
}

std::vector<std::string> Toolkit::panelCallLines(std::size_t panelId, std::string_view op) const {
    std::vector<std::string> lines;
    for (const auto &call : impl_->calls) {
        // Entries such as listCount and eventHandler carry a control but NO_ID as panel, so the
        // panel is looked up through the control. The NO_ID test must come first because it guards
        // the index.
        const bool aboutPanel =
            call.panel == panelId ||
            (call.control != NO_ID && impl_->controls[call.control]->state.panel == panelId);
        if (aboutPanel && (op.empty() || call.op == op)) {
            lines.push_back(call.describe());
        }
    }
    return lines;
}

// Only the log is emptied; counters and histories in the states, such as listFetches and
// drawModes, carry on.
void Toolkit::clearCalls() { impl_->calls.clear(); }

std::size_t Toolkit::panelCount() const { return impl_->panels.size(); }

const PanelState &Toolkit::panel(std::size_t id) const { return impl_->panels.at(id)->state; }

const PanelState &Toolkit::panelOf(const PanelRecord *record) const {
    const PanelEntry *entry = impl_->findPanel(record);
    if (entry == nullptr) {
        throw std::out_of_range("not a live panel of this toolkit");
    }
    return entry->state;
}

const PanelState *Toolkit::findPanel(std::string_view title, std::size_t occurrence) const {
    for (const auto &entry : impl_->panels) {
        // The countdown runs only on a title match: with occurrence 1 the first match lowers it to
        // 0 and the second is returned. Destroyed panels count as well.
        if (entry->state.title == title && occurrence-- == 0) {
            return &entry->state;
        }
    }
    return nullptr;
}

std::size_t Toolkit::controlCount() const { return impl_->controls.size(); }

const ControlState &Toolkit::control(std::size_t id) const { return impl_->controls.at(id)->state; }

const ControlState &Toolkit::controlOf(const ControlRecord *record) const {
    const ControlEntry *entry = impl_->findControl(record);
    if (entry == nullptr) {
        throw std::out_of_range("not a live control of this toolkit");
    }
    return entry->state;
}

const ControlState *Toolkit::findControl(std::size_t panelId, std::string_view label,
                                         std::size_t occurrence) const {
    // An unknown panel id throws std::out_of_range here, whereas an unknown label only yields
    // null.
    for (const auto id : panel(panelId).controls) {
        const ControlState &state = impl_->controls[id]->state;
        if (state.label == label && occurrence-- == 0) {
            return &state;
        }
    }
    return nullptr;
}

std::vector<const ControlState *> Toolkit::controlsOfType(std::size_t panelId,
                                                          ControlType type) const {
    std::vector<const ControlState *> found;
    for (const auto id : panel(panelId).controls) {
        const ControlState &state = impl_->controls[id]->state;
        if (state.type == type) {
            found.push_back(&state);
        }
    }
    return found;
}

PanelRecord *Toolkit::panelRecord(std::size_t panelId) const {
    const auto &entry = impl_->panels.at(panelId);
    return entry->handle ? &entry->handle->record : nullptr;
}

ControlRecord *Toolkit::controlRecord(std::size_t controlId) const {
    const auto &entry = impl_->controls.at(controlId);
    return entry->handle ? &entry->handle->ops : nullptr;
}

std::int32_t Toolkit::panelWidth(std::size_t panelId) const {
    // This is the size before clamping: a panel 5000 wide reports 5000 although its surface stops
    // at 4096.
    return impl_->panelWidth(*impl_->panels.at(panelId));
}

std::int32_t Toolkit::panelHeight(std::size_t panelId) const {
    return impl_->panelHeight(*impl_->panels.at(panelId));
}

Picture Toolkit::surfacePicture(std::size_t panelId) const {
    const PanelEntry &entry = *impl_->panels.at(panelId);
    Picture picture;
    if (entry.surface) {
        picture.width = entry.surface->width;
        picture.height = entry.surface->height;
        picture.pixels = entry.pixels;
    }
    return picture;
}

Picture Toolkit::shownWindow(std::size_t panelId) const {
    const PanelState &state = panel(panelId);
    // Works from the picture runPanel stored as the panel closed, not the live surface, so it
    // remains available after destruction.
    return window::framed(state.shown, state.lastFlags);
}

std::string Toolkit::writeShownPng(std::size_t panelId, const std::string &path) const {
    return writePng(shownWindow(panelId), path);
}

} // namespace standin
