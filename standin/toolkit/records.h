// What the headless toolkit keeps of every panel and control, and the ordered log of every
// call a module made. Records outlive destroyPanel, so tests can inspect a closed panel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/zr_panels.h"
#include "standin/toolkit/control_type.h"
#include "standin/toolkit/picture.h"

namespace standin {

inline constexpr std::size_t NO_ID = static_cast<std::size_t>(-1);

struct Box {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::int32_t right() const { return left + width; }
    std::int32_t bottom() const { return top + height; }
    bool operator==(const Box &) const = default;
};

struct ControlState {
    std::size_t id = NO_ID;                 // index in Toolkit::control(), over all panels
    std::size_t panel = NO_ID;              // owning panel's id
    const ControlRecord *address = nullptr; // the record handed out; never dereference
    bool alive = false;                     // false once its panel was destroyed

    ControlType type = ControlType::Text;
    std::string label;
    std::int32_t descType = 0; // the descriptor's type code (VAL_*)

    Box outer; // CA_LEFT, CA_TOP, CA_WIDTH, CA_HEIGHT
    Box field; // CA_FIELD_*; lies right of the label
    std::int32_t labelWidth = 0;

    // CA_VALUE: a string set/get uses `text`, an integer set/get uses `value`.
    std::string text;
    std::intptr_t value = 0;

    std::vector<std::string> lines; // ControlType::Text: its lines
    std::vector<std::string> items; // ControlType::TabChoice: its tab names
    std::int32_t descWidth = 0;     // string fields: in character cells; list boxes: in pixels
    std::int32_t visibleRows = 0;   // list boxes
    ListCountFunc listCount = nullptr;
    ListItemFunc listItem = nullptr;
    std::vector<std::string> listRows; // rows as the list box last asked for them
    std::int32_t listFetches = 0;      // how often it asked

    std::intptr_t userData = 0;     // CA_USER_DATA
    std::intptr_t drawHandler = 0;  // CA_DRAW_HANDLER
    std::intptr_t eventHandler = 0; // CA_EVENT_HANDLER

    std::int32_t drawMode = DM_NORMAL;   // last mode other than DM_REFRESH (visibility)
    std::vector<std::int32_t> drawModes; // every drawControl mode, in order

    bool hidden() const { return drawMode == DM_HIDE; }
    bool disabled() const { return drawMode == DM_DISABLED; }
    bool operable() const { return drawMode == DM_NORMAL; }
};

struct PanelState {
    std::size_t id = NO_ID;
    const PanelRecord *address = nullptr; // the record handed out; never dereference
    std::string title;
    void *context = nullptr;
    bool hasSurface = true;
    bool destroyed = false;

    std::optional<std::int32_t> width;  // set through PA_WIDTH, else measured
    std::optional<std::int32_t> height; // set through PA_HEIGHT, else measured
    std::intptr_t drawHandler = 0;      // PA_DRAW_HANDLER
    std::intptr_t userData = 0;         // PA_USER_DATA

    std::vector<std::size_t> controls; // control ids in add order

    bool open = false;                 // inside openPanel now
    std::int32_t opens = 0;            // openPanel calls
    std::int32_t lastFlags = 0;        // flags of the last openPanel
    std::optional<bool> lastConfirmed; // outcome of the last openPanel
    Picture shown;                     // the surface as it was when openPanel last returned
};

// One entry of the call log. `op` names what happened:
//   module calls: "createPanel", "destroyPanel", "openPanel", "closePanel" (openPanel's
//     return), "getPanelAttr", "setPanelAttr", "addControl", "nextControl", "drawControl",
//     "getAttr", "setAttr", "drawRGBPixel", "drawLine", "drawBorder";
//   the toolkit calling back: "eventHandler", "areaDrawHandler", "panelDrawHandler",
//     "listCount", "listItem";
//   the scripted user: "user" (played) and "refused" (not played, `text` says why).
struct ToolkitCall {
    std::string op;
    std::size_t panel = NO_ID;
    std::size_t control = NO_ID;
    std::int32_t code = 0;             // attribute code, draw mode, open flags, colour or style
    std::intptr_t value = 0;           // integer value, result or row
    std::string text;                  // title, type name, string value or action
    std::string label;                 // addControl: the label; refused: why
    bool isText = false;               // `text` carries the value (string attributes)
    std::vector<std::int32_t> numbers; // drawing arguments after the panel, in call order

    // One line, e.g.
    //   createPanel "Help" -> p1          addControl p1 TextControl " " -> c7
    //   setAttr c3 CA_VALUE "D:\out"      getAttr c3 CA_TOP -> 40
    //   setAttr c3 CA_LEFT 120            drawControl c4 DM_HIDE
    //   setPanelAttr p0 PA_HEIGHT 130     getPanelAttr p0 PA_WIDTH -> 300
    //   drawLine p0 COLOR_TAB_RULE 5 20 180 20     drawBorder p0 3 11 31 62 62
    //   drawRGBPixel p0 255 0 0 3 4       openPanel p0 3     closePanel p0 -> 1
    //   eventHandler c3                   areaDrawHandler c9 DM_NORMAL
    //   panelDrawHandler p0               listCount c30 -> 1     listItem c30 0 -> ""
    //   user p0 press "OK"                refused p0 press "Port #:" (hidden)
    //   nextControl p0 c2 -> c3           destroyPanel p0
    // A failed creation reads "-> failed"; a null panel or control "null"; user data and
    // handlers (pointer-wide values) are written in hexadecimal.
    std::string describe() const;
};

// "CA_LEFT" for 0, ..., or the number for a code the toolkit does not know.
std::string controlAttrName(std::int32_t code);
std::string panelAttrName(std::int32_t code);
std::string drawModeName(std::int32_t mode);
std::string colourName(std::int32_t colour);

} // namespace standin
