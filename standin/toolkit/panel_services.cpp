// The C face of the toolkit: the PanelServices, DrawServices and ControlRecord operations a
// module calls. Each records the call and runs guarded, so no exception reaches the module.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "host/zrtools2.h"
#include "panelkit/entry_guard.h"
#include "standin/toolkit/painter.h"
#include "standin/toolkit/placement.h"
#include "standin/toolkit/toolkit_impl.h"

namespace standin {

namespace {

// Turns calls arriving through C function tables into operations on the current Toolkit::Impl. An
// operation looks up the raw record pointer it was handed, logs a ToolkitCall with the ids found,
// and then changes the stored state or paints on the panel's surface. The pointers a module holds
// are addresses of records inside heap-allocated handles, created by createPanelOp and
// addControlOp and resolved again through findPanel and findControl. A pointer that resolves to
// nothing is still logged but has no other effect, and with no current toolkit a call returns at
// once without a log entry. installServices has to fill the tables before a module can reach any
// of this.
std::string textOf(const char *text) { return text == nullptr ? std::string{} : text; }

// A string value's text: at most `size` bytes and never past a terminator, so a caller's
// length larger than its text cannot make the toolkit read beyond it.
std::string boundedText(const char *text, std::int32_t size) {
    // The sign test has to come before the cast below: a negative size converted to size_t would
    // become a huge limit.
    if (text == nullptr || size <= 0) {
        return {};
    }
    // With the text "abc", a size of 10 gives "abc" and a size of 2 gives "ab".
    return std::string(text, strnlen(text, static_cast<std::size_t>(size)));
}

// Saturates instead of wrapping: where intptr_t has 64 bits, 5000000000 becomes 2147483647 rather
// than some unrelated small number.
std::int32_t toInt32(std::intptr_t value) {
    return static_cast<std::int32_t>(std::clamp<std::intptr_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Null-terminated arrays of texts from a descriptor; the cap only guards against an array
// that lost its terminator.
std::vector<std::string> textList(const char *const *texts) {
    std::vector<std::string> out;
    // A null array gives an empty list, the same as an array whose first entry is the terminator.
    // The strings are copied, so the caller's array need not outlive the call.
    for (std::size_t i = 0; texts != nullptr && texts[i] != nullptr && i < 100000; ++i) {
        out.emplace_back(texts[i]);
    }
    return out;
}

// Reads only the shape member that belongs to state.type, so the type must be set before this is
// called. Button, Num and Bool take nothing from the shape; for them only descType is kept.
void readShape(ControlState &state, const ControlDesc &desc) {
    state.descType = desc.type;
    const ControlType type = state.type;
    if (type == ControlType::Text) {
        state.lines = textList(desc.shape.text.lines);
    } else if (type == ControlType::Info || type == ControlType::Edit) {
        state.descWidth = desc.shape.string.width;
    } else if (type == ControlType::TabChoice) {
        state.items = textList(desc.shape.choice.items);
    } else if (type == ControlType::ListBox) {
        state.descWidth = desc.shape.list.width;
        state.visibleRows = desc.shape.list.visibleRows;
        state.listCount = desc.shape.list.count;
        // The item source is only stored here, not called, so no row text is read while the
        // control is being added.
        state.listItem = desc.shape.list.item;
        state.value = -1; // no row selected
    } else if (type == ControlType::Area) {
        // A negative width or height from the descriptor becomes an empty field instead of a
        // negative size.
        state.field.width = std::max(0, desc.shape.area.width);
        state.field.height = std::max(0, desc.shape.area.height);
    }
}

// Declared ahead because addControlOp stores the addresses of these three in a new control's table
// before their definitions appear.
void drawControlOp(ControlRecord *control, std::int32_t mode);
void getAttrOp(ControlRecord *control, std::int32_t code, ControlValue *value);
void setAttrOp(ControlRecord *control, std::int32_t code, ControlValue *value);

// Builds the panel entry and its handle, and returns the address of the record inside the handle.
// That address is also what livePanels holds and what the panel's state keeps as its own.
PanelRecord *createPanelOp(const char *title, void *context) {
    return panelkit::guardEntry(nullptr, [&]() -> PanelRecord * {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return nullptr;
        }
        ToolkitCall call = callOf("createPanel", NO_ID, NO_ID, 0, 0, textOf(title));
        // A failure set up for this title, or for every panel, is logged with NO_ID as the panel
        // and uses up no id, because the id is only taken further down.
        if (impl->failEveryPanel || impl->failingPanelTitles.contains(call.text)) {
            impl->record(std::move(call));
            return nullptr;
        }
        auto entry = std::make_unique<PanelEntry>();
        // Taken before the push_back, so the id equals the index the entry gets in impl->panels.
        const std::size_t id = impl->panels.size();
        entry->state.id = id;
        entry->state.title = call.text;
        entry->state.context = context;
        entry->state.hasSurface = !impl->withoutSurface;
        entry->handle = std::make_unique<PanelHandle>();
        entry->handle->id = id;
        entry->handle->record.hostPanel = entry->handle.get();
        entry->handle->record.hostServices = &impl->services;
        // Without a surface the record's surface pointer is not set here and entry->surface stays
        // null, which the painter functions accept by drawing nothing.
        if (entry->state.hasSurface) {
            entry->surface = std::make_unique<ZrSurface>();
            entry->handle->record.surface = entry->surface.get();
        }
        // Taken before the entry is moved into the list. It stays valid because the handle is a
        // separate heap object: moving the entry's unique_ptr or growing the vector does not
        // relocate it.
        PanelRecord *record = &entry->handle->record;
        entry->state.address = record;
        impl->panels.push_back(std::move(entry));
        impl->livePanels.insert(record);
        call.panel = id;
        impl->record(std::move(call));
        return record;
    });
}

void destroyPanelOp(PanelRecord *panel) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        PanelEntry *entry = impl->findPanel(panel);
        // Logged before the panel is destroyed, while the entry's id can still be read.
        impl->record(callOf("destroyPanel", idOf(entry)));
        if (entry != nullptr) {
            impl->destroyPanel(*entry);
        }
    });
}

// Returns 1 only when runPanel reports a confirmation. A cancelled run, an unknown panel and a
// missing toolkit all give 0.
std::int32_t openPanelOp(PanelRecord *panel, std::int32_t flags) {
    return panelkit::guardEntry(0, [&]() -> std::int32_t {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return 0;
        }
        PanelEntry *entry = impl->findPanel(panel);
        // Logged before the run, with closePanel logged after it, so whatever is recorded while
        // the panel runs lies between the two. An unknown panel gets an openPanel entry but no
        // closePanel.
        impl->record(callOf("openPanel", idOf(entry), NO_ID, flags));
        if (entry == nullptr) {
            return 0;
        }
        entry->state.lastFlags = flags;
        const bool confirmed = impl->runPanel(*entry);
        impl->record(callOf("closePanel", entry->state.id, NO_ID, 0, confirmed ? 1 : 0));
        return confirmed ? 1 : 0;
    });
}

// The code decides how wide the caller's storage must be: the width and height are written as
// 32-bit integers, the draw handler and user data as intptr_t. An unknown code, panel or null
// value is logged and writes nothing.
void getPanelAttrOp(PanelRecord *panel, std::int32_t code, void *value) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        PanelEntry *entry = impl->findPanel(panel);
        ToolkitCall call = callOf("getPanelAttr", idOf(entry), NO_ID, code);
        if (entry != nullptr && value != nullptr) {
            switch (code) {
            case PA_WIDTH:
                // The size is asked of the toolkit rather than read from state.width, so it may
                // differ from what setPanelAttrOp stored.
                call.value = impl->panelWidth(*entry);
                *static_cast<std::int32_t *>(value) = static_cast<std::int32_t>(call.value);
                break;
            case PA_HEIGHT:
                call.value = impl->panelHeight(*entry);
                *static_cast<std::int32_t *>(value) = static_cast<std::int32_t>(call.value);
                break;
            case PA_DRAW_HANDLER:
                call.value = entry->state.drawHandler;
                *static_cast<std::intptr_t *>(value) = call.value;
                break;
            case PA_USER_DATA:
                call.value = entry->state.userData;
                *static_cast<std::intptr_t *>(value) = call.value;
                break;
            default: break;
            }
        }
        impl->record(std::move(call));
    });
}

// Sizes arrive as a pointer to a 32-bit integer, but for the other codes the pointer itself is the
// value. This is not the mirror image of getPanelAttrOp, which takes a pointer to storage for
// every code it knows.
void setPanelAttrOp(PanelRecord *panel, std::int32_t code, void *value) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        PanelEntry *entry = impl->findPanel(panel);
        ToolkitCall call = callOf("setPanelAttr", idOf(entry), NO_ID, code);
        const bool sizeCode = code == PA_WIDTH || code == PA_HEIGHT;
        if (sizeCode) {
            call.value = value != nullptr ? *static_cast<const std::int32_t *>(value) : 0;
        } else {
            call.value = reinterpret_cast<std::intptr_t>(value);
        }
        // Logged as a copy, not moved, because call.value is still needed by the switch below.
        impl->record(call);
        // A null size leaves the stored size alone although it was logged as 0. For the other
        // codes null is a legitimate value, and storing it clears the handler or the user data.
        if (entry == nullptr || (sizeCode && value == nullptr)) {
            return;
        }
        switch (code) {
        case PA_WIDTH: entry->state.width = static_cast<std::int32_t>(call.value); break;
        case PA_HEIGHT: entry->state.height = static_cast<std::int32_t>(call.value); break;
        case PA_DRAW_HANDLER: entry->state.drawHandler = call.value; break;
        case PA_USER_DATA: entry->state.userData = call.value; break;
        default: break;
        }
    });
}

// Creates a control on the panel, places it after the panel's last one and returns the address of
// its operation table, which serves as the control's identity in later calls.
ControlRecord *addControlOp(PanelRecord *panel, const char *typeName, const ControlDesc *desc,
                            const char *label) {
    return panelkit::guardEntry(nullptr, [&]() -> ControlRecord * {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return nullptr;
        }
        // Counted before anything is checked, so refused calls count too: with failingAddCall at 3
        // and a count starting from 0, the third call fails even if the first two were refused.
        ++impl->addControlCalls;
        PanelEntry *entry = impl->findPanel(panel);
        ToolkitCall call =
            callOf("addControl", idOf(entry), NO_ID, 0, 0, textOf(typeName), textOf(label));
        const std::optional<ControlType> type = controlTypeNamed(call.text);
        // The order of the tests matters: !type comes before *type is read, so an unknown name is
        // refused without dereferencing an empty optional. A null type name has already become
        // empty text for the log and is refused here by its own test.
        const bool refused = entry == nullptr || typeName == nullptr || desc == nullptr || !type ||
                             impl->failingLabels.contains(call.label) ||
                             impl->failingTypes.contains(*type) ||
                             impl->addControlCalls == impl->failingAddCall;
        if (refused) {
            impl->record(std::move(call));
            return nullptr;
        }
        auto control = std::make_unique<ControlEntry>();
        // The id is the index in impl->controls, which covers all panels. nextControlOp depends on
        // this when it uses ids from a panel's list to index that vector.
        const std::size_t id = impl->controls.size();
        ControlState &state = control->state;
        state.id = id;
        state.panel = entry->state.id;
        state.type = *type;
        state.label = call.label;
        state.alive = true;
        // Runs after the type is set, since it branches on it, and before placement, so that the
        // sizes from the descriptor are already in the state when the control is placed.
        readShape(state, *desc);
        // The last control added to this same panel, or null for its first. It is looked up before
        // the new id is appended; afterwards back() would name the new control itself.
        const ControlState *previous = entry->state.controls.empty()
                                           ? nullptr
                                           : &impl->controls[entry->state.controls.back()]->state;
        placeNewControl(state, previous);
        control->handle = std::make_unique<ControlHandle>();
        // Filled by position: draw, get, set. getAttrOp and setAttrOp have the same signature, so
        // swapping them would still compile.
        control->handle->ops = {drawControlOp, getAttrOp, setAttrOp};
        control->handle->id = id;
        ControlRecord *record = &control->handle->ops;
        state.address = record;
        // The entry joins impl->controls before its id joins the panel's list, so an id in the
        // list has an entry behind it. The state reference survives the move because the entry
        // itself stays where it is on the heap.
        impl->controls.push_back(std::move(control));
        entry->state.controls.push_back(id);
        impl->liveControls.insert(record);
        call.control = id;
        impl->record(std::move(call));
        return record;
    });
}

// Steps through a panel's controls in the order they were added. If a panel holds ids 4 and 7,
// null gives 4, 4 gives 7, and 7 gives null; a step without a result is logged with the value -1.
ControlRecord *nextControlOp(PanelRecord *panel, ControlRecord *control) {
    return panelkit::guardEntry(nullptr, [&]() -> ControlRecord * {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return nullptr;
        }
        PanelEntry *entry = impl->findPanel(panel);
        ControlEntry *after = control == nullptr ? nullptr : impl->findControl(control);
        ToolkitCall call = callOf("nextControl", idOf(entry), idOf(after), 0, -1);
        ControlRecord *next = nullptr;
        // A non-null control that cannot be found is kept apart from null. Treated alike, a stale
        // pointer would restart the walk at the first control and a caller's loop might not end.
        if (entry != nullptr && (control == nullptr || after != nullptr)) {
            const auto &ids = entry->state.controls;
            auto position = ids.begin();
            if (after != nullptr) {
                // A control that belongs to another panel is not in this list, so the search ends
                // at end() and the result is null. The check that follows keeps end() from being
                // incremented.
                position = std::find(ids.begin(), ids.end(), after->state.id);
                if (position != ids.end()) {
                    ++position;
                }
            }
            if (position != ids.end()) {
                next = &impl->controls[*position]->handle->ops;
                call.value = static_cast<std::intptr_t>(*position);
            }
        }
        impl->record(std::move(call));
        return next;
    });
}

void drawControlOp(ControlRecord *control, std::int32_t mode) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        ControlEntry *entry = impl->findControl(control);
        // Logged before the drawing starts, so calls recorded during the drawing come after this
        // one.
        impl->record(callOf("drawControl", NO_ID, idOf(entry), mode));
        if (entry != nullptr) {
            impl->drawControl(*entry, mode);
        }
    });
}

// Answers from the stored state. The caller's value->type matters only for CA_VALUE, where
// VAL_STRING asks for the text; every other request is answered as an integer.
void getAttrOp(ControlRecord *control, std::int32_t code, ControlValue *value) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        ControlEntry *entry = impl->findControl(control);
        ToolkitCall call = callOf("getAttr", NO_ID, idOf(entry), code);
        // With no control or no place for the answer, the call is logged without a result and the
        // caller's value is left untouched.
        if (entry == nullptr || value == nullptr) {
            impl->record(std::move(call));
            return;
        }
        const ControlState &state = entry->state;
        std::intptr_t result = 0;
        switch (code) {
        case CA_LEFT: result = state.outer.left; break;
        case CA_TOP: result = state.outer.top; break;
        case CA_WIDTH: result = state.outer.width; break;
        case CA_HEIGHT: result = state.outer.height; break;
        case CA_FIELD_LEFT: result = state.field.left; break;
        case CA_FIELD_TOP: result = state.field.top; break;
        case CA_FIELD_WIDTH: result = state.field.width; break;
        case CA_FIELD_HEIGHT: result = state.field.height; break;
        case CA_LABEL_WIDTH: result = state.labelWidth; break;
        case CA_DRAW_HANDLER: result = state.drawHandler; break;
        case CA_EVENT_HANDLER: result = state.eventHandler; break;
        case CA_USER_DATA: result = state.userData; break;
        // Gives the same record address that createPanelOp returned, so the module can pass it
        // back to the panel operations. It is null if the panel's entry holds no handle.
        case CA_PANEL:
            result = reinterpret_cast<std::intptr_t>(
                impl->panelOf(*entry).handle ? &impl->panelOf(*entry).handle->record : nullptr);
            break;
        case CA_SERVICES: result = reinterpret_cast<std::intptr_t>(&impl->services); break;
        case CA_VALUE: result = state.value; break;
        // An unknown code leaves the result at 0, and that 0 is written to the caller, unlike in
        // getPanelAttrOp, where an unknown code writes nothing.
        default: break;
        }
        // The caller's type decides, not the control's: asking a numeric control for a string
        // yields its stored text, whatever that holds. The log gets the full text even when the
        // caller's buffer takes only part of it.
        if (code == CA_VALUE && value->type == VAL_STRING) {
            call.isText = true;
            call.text = state.text;
            if (value->value.text != nullptr && value->size > 0) {
                // The size includes the terminator. A size of 4 leaves room for 3 bytes, so
                // "hello" arrives as "hel" plus the zero byte; a size of 1 gives an empty string.
                const std::size_t room = static_cast<std::size_t>(value->size) - 1;
                const std::size_t length = std::min(state.text.size(), room);
                std::memcpy(value->value.text, state.text.data(), length);
                value->value.text[length] = '\0';
            }
        } else {
            value->value.integer = result;
            call.value = result;
        }
        impl->record(std::move(call));
    });
}

// Shifts both boxes by the same amount, so the field keeps its offset inside the control and the
// space for the label is preserved.
void moveBy(Box &outer, Box &field, std::int32_t dx, std::int32_t dy) {
    outer.left += dx;
    outer.top += dy;
    field.left += dx;
    field.top += dy;
}

// A value set while its panel is open shows at once, as on the host's screen; a panel not yet
// open shows it when it opens. An area's picture is its draw handler's, which a value leaves
// alone.
void showNewValue(Toolkit::Impl &impl, ControlEntry &control) {
    if (!impl.panelOf(control).state.open || control.state.hidden() ||
        control.state.type == ControlType::Area) {
        return;
    }
    // The surface is fitted before painting, the same order the draw operations below follow.
    impl.fitSurface(impl.panelOf(control));
    impl.paintControl(control);
}

// Logs the request, then applies it to the stored state. Only a new CA_VALUE can repaint the
// control; changes of position, size, handler or user data are just stored.
void setAttrOp(ControlRecord *control, std::int32_t code, ControlValue *value) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        ControlEntry *entry = impl->findControl(control);
        ToolkitCall call = callOf("setAttr", NO_ID, idOf(entry), code);
        // Text is read only for CA_VALUE with VAL_STRING. For any other code the integer member is
        // used, whatever type the caller filled in.
        if (value != nullptr && code == CA_VALUE && value->type == VAL_STRING) {
            call.isText = true;
            call.text = boundedText(value->value.text, value->size);
        } else if (value != nullptr) {
            call.value = value->value.integer;
        }
        impl->record(call);
        if (entry == nullptr || value == nullptr) {
            return;
        }
        ControlState &state = entry->state;
        // The clamped number serves the geometry codes only. The value, the handlers and the user
        // data take call.value at full width, since narrowing could cut off part of a pointer.
        const std::int32_t number = toInt32(call.value);
        switch (code) {
        // The new position is turned into a shift. With the control at left 10 and its field at
        // 70, setting 25 moves both by 15, to 25 and 85.
        case CA_LEFT: moveBy(state.outer, state.field, number - state.outer.left, 0); break;
        case CA_TOP: moveBy(state.outer, state.field, 0, number - state.outer.top); break;
        case CA_WIDTH:
            state.outer.width = number;
            // The field gets what the label leaves over: a width of 200 with a label of 60 gives
            // 140, and a width of 40 gives 0 rather than -20.
            state.field.width = std::max(0, number - state.labelWidth);
            break;
        case CA_HEIGHT:
            state.outer.height = number;
            // Subtracts the distance from the control's top to the field's top. With tops at 5 and
            // 20, a height of 50 leaves a field of 35.
            state.field.height = std::max(0, number - (state.field.top - state.outer.top));
            break;
        case CA_VALUE:
            // Text and number are stored separately, so setting one leaves the other as it was.
            if (call.isText) {
                state.text = call.text;
            } else {
                state.value = call.value;
            }
            // Comes after the new value is stored, because the painting reads it from the
            // control's state.
            showNewValue(*impl, *entry);
            break;
        case CA_DRAW_HANDLER: state.drawHandler = call.value; break;
        case CA_EVENT_HANDLER: state.eventHandler = call.value; break;
        case CA_USER_DATA: state.userData = call.value; break;
        default: break; // read-only or unknown: logged only
        }
    });
}

// Components are limited to 0..255 before packing: 300 becomes 255 and -5 becomes 0.
std::uint32_t packedColour(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return ZR_PACK_RGB(std::clamp(red, 0, 255), std::clamp(green, 0, 255),
                       std::clamp(blue, 0, 255));
}

void drawRGBPixelOp(PanelRecord *panel, std::int32_t red, std::int32_t green, std::int32_t blue,
                    std::int32_t x, std::int32_t y) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        PanelEntry *entry = impl->findPanel(panel);
        // The components are logged as the module passed them; clamping affects only the pixel
        // drawn.
        impl->record(drawCallOf("drawRGBPixel", idOf(entry), 0, {red, green, blue, x, y}));
        if (entry != nullptr) {
            impl->fitSurface(*entry);
            // The surface is null for a panel created without one; the call is then logged but
            // nothing is drawn.
            painter::plot(entry->surface.get(), x, y, packedColour(red, green, blue));
        }
    });
}

void drawLineOp(PanelRecord *panel, std::int32_t colour, std::int32_t x1, std::int32_t y1,
                std::int32_t x2, std::int32_t y2) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        PanelEntry *entry = impl->findPanel(panel);
        // The log keeps the colour code itself, and only the drawing translates it into a colour.
        impl->record(drawCallOf("drawLine", idOf(entry), colour, {x1, y1, x2, y2}));
        if (entry != nullptr) {
            impl->fitSurface(*entry);
            painter::line(entry->surface.get(), x1, y1, x2, y2, painter::lineColour(colour));
        }
    });
}

// The style goes to the log and the painter unchecked, so a style the painter does not know is
// still recorded although it draws nothing.
void drawBorderOp(PanelRecord *panel, std::int32_t style, std::int32_t x, std::int32_t y,
                  std::int32_t width, std::int32_t height) {
    panelkit::guardEntry([&] {
        Toolkit::Impl *impl = currentToolkit();
        if (impl == nullptr) {
            return;
        }
        PanelEntry *entry = impl->findPanel(panel);
        impl->record(drawCallOf("drawBorder", idOf(entry), style, {x, y, width, height}));
        if (entry != nullptr) {
            impl->fitSurface(*entry);
            painter::border(entry->surface.get(), style, Box{x, y, width, height});
        }
    });
}

} // namespace

// Panel records keep the address of impl.services, and that table points to impl.drawServices, so
// impl must stay at the same address while a module holds any panel.
void installServices(Toolkit::Impl &impl) {
    // Matched to the table's fields by position. All three functions take a panel and five 32-bit
    // integers, so the compiler would not notice a wrong order.
    impl.drawServices = {drawRGBPixelOp, drawLineOp, drawBorderOp};
    // Also positional: getPanelAttrOp and setPanelAttrOp share a signature, so exchanging them
    // would compile and turn reads into writes.
    impl.services = {createPanelOp,  destroyPanelOp, openPanelOp,   getPanelAttrOp,
                     setPanelAttrOp, addControlOp,   nextControlOp, &impl.drawServices};
}

} // namespace standin
