// The stand-in host's headless panel toolkit: serves PanelServices ("ZRPanelServices"),
// keeps a record of every panel, control and call, draws real pixels on each panel's surface
// and plays a scripted user when a panel opens.
//
// The C callbacks carry no context, so one Toolkit exists at a time in a process and the
// callbacks reach it through Toolkit::current() (createPanel) or through their records.
//
// Default placement: controls stack top to bottom at x = LEFT_MARGIN, the first at
// y = TOP_MARGIN, each next one CONTROL_GAP below the previous one's bottom. The label is
// LABEL_CHAR_WIDTH per character plus LABEL_GAP wide (0 for an empty label; buttons show their
// label inside the field box, so their label width is 0). The field box starts right of the
// label and is as high as the outer box. A list box is the exception: its label stands on a
// row of its own (ROW_HEIGHT) above its field, left-aligned with it, so that a list lined up
// under another field keeps its label on the panel; its label width is 0 and its outer box
// holds the label row and the field. Field widths and heights, by ControlType:
//   Text        longest line * TEXT_CHAR_WIDTH (at least TEXT_CHAR_WIDTH) x
//               lines * ROW_HEIGHT (at least one row)
//   Info, Edit  width * ZR_CHAR_CELL x FIELD_HEIGHT
//   Button      label * LABEL_CHAR_WIDTH + 2 * BUTTON_PADDING x BUTTON_HEIGHT
//   Num         NUMBER_WIDTH x FIELD_HEIGHT
//   Bool        FIELD_HEIGHT x FIELD_HEIGHT
//   TabChoice   sum over tabs of (name * LABEL_CHAR_WIDTH + 2 * BUTTON_PADDING) x BUTTON_HEIGHT
//   ListBox     width x visibleRows * ROW_HEIGHT + 4
//   Area        exactly width x height
// Setting CA_LEFT or CA_TOP moves the outer and the field box together; CA_WIDTH and
// CA_HEIGHT resize the field box with the outer box; the CA_FIELD_* codes, CA_LABEL_WIDTH,
// CA_PANEL and CA_SERVICES are read-only (a set is logged and ignored).
//
// Panel size: PA_WIDTH reads the width set through PA_WIDTH, else the rightmost control edge
// plus LEFT_MARGIN; the height is the one set through PA_HEIGHT, else the lowest control edge
// plus TOP_MARGIN. The surface always covers the panel's current size.
//
// Texts: labels stand right-aligned against their field (a list box's above it), field
// contents, button captions, tab
// titles and list rows inside their field, all in DejaVu Sans (text::FONT_PATH) and clipped to
// their part of the control; without the font, panels work but show no text.
//
// Drawing: drawControl(DM_NORMAL / DM_DISABLED / DM_REFRESH) paints the control's look, then
// for an area calls its draw handler (control, user data, mode) and for a list box asks the
// count and item callbacks again (with its user data); DM_HIDE clears the control's box to
// the background. A hidden control is not drawn by DM_REFRESH. openPanel draws the whole
// panel: clears the surface, draws every control that is not hidden in add order with
// DM_NORMAL (DM_DISABLED for a disabled one), then calls the panel draw handler. Setting
// CA_VALUE on a shown control of an open panel paints it again with its new value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/zr_panels.h"
#include "standin/toolkit/control_type.h"
#include "standin/toolkit/picture.h"
#include "standin/toolkit/records.h"
#include "standin/toolkit/user_action.h"

namespace standin {

namespace placement {
inline constexpr std::int32_t LEFT_MARGIN = 8;
inline constexpr std::int32_t TOP_MARGIN = 8;
inline constexpr std::int32_t CONTROL_GAP = 4;
inline constexpr std::int32_t LABEL_CHAR_WIDTH = 6;
inline constexpr std::int32_t LABEL_GAP = 6;
inline constexpr std::int32_t TEXT_CHAR_WIDTH = 6;
inline constexpr std::int32_t ROW_HEIGHT = 14;
inline constexpr std::int32_t FIELD_HEIGHT = 18;
inline constexpr std::int32_t BUTTON_HEIGHT = 20;
inline constexpr std::int32_t BUTTON_PADDING = 8;
inline constexpr std::int32_t NUMBER_WIDTH = 60;
} // namespace placement

// Colours the toolkit paints with (0x00RRGGBB).
namespace palette {
inline constexpr std::uint32_t BACKGROUND = 0xD4D0C8;
inline constexpr std::uint32_t FIELD = 0xFFFFFF;
inline constexpr std::uint32_t BUTTON = 0xC0C0C0;
inline constexpr std::uint32_t DISABLED = 0xE0E0E0;
inline constexpr std::uint32_t CONTROL_FRAME = 0x404040; // COLOR_CONTROL_FRAME
inline constexpr std::uint32_t FIELD_FRAME = 0x808080;   // COLOR_FIELD_FRAME
inline constexpr std::uint32_t TAB_RULE = 0x202020;      // COLOR_TAB_RULE, other codes too
inline constexpr std::uint32_t SEPARATOR = 0x808080;     // drawBorder style 0
inline constexpr std::uint32_t GROUP_FRAME = 0x606060;   // drawBorder style 1
inline constexpr std::uint32_t TEXT = 0x000000;
inline constexpr std::uint32_t DISABLED_TEXT = 0x808080;
inline constexpr std::uint32_t SELECTED_ROW = 0x0A246A; // a list box's selected row
// drawBorder style 3 draws dashes of these two, three pixels each, running diagonally, so the
// frame shows on any picture beneath. Neither is grey and neither is a blend of text with a
// panel colour, nor a colour whose two channels add up to 255, so a frame can be told from
// text, panel parts and a thumbnail's pure hues and their mixes.
inline constexpr std::uint32_t HIGHLIGHT_DARK = 0x000020;
inline constexpr std::uint32_t HIGHLIGHT_LIGHT = 0xFFFFF0;
inline constexpr std::int32_t HIGHLIGHT_DASH = 3;

// The highlight's colour at a pixel of its frame.
constexpr std::uint32_t highlightAt(std::int32_t x, std::int32_t y) {
    const std::int64_t step = (std::int64_t{x} + y) / HIGHLIGHT_DASH;
    return step % 2 == 0 ? HIGHLIGHT_DARK : HIGHLIGHT_LIGHT;
}
} // namespace palette

class Toolkit {
public:
    Toolkit(); // throws std::logic_error while another Toolkit exists
    ~Toolkit();
    Toolkit(const Toolkit &) = delete;
    Toolkit &operator=(const Toolkit &) = delete;

    // The live toolkit, or null.
    static Toolkit *current();

    // The table to hand out for "ZRPanelServices".
    const PanelServices *services() const;

    // ---- Scripted user ----
    // Queues a script for the next opening of a panel with this title; a panel opened twice
    // takes two scripts in order. A panel without a script, or whose script ends without
    // Confirm or Cancel, is confirmed. Actions after Confirm or Cancel are not played.
    void script(std::string PANEL_TITLE, std::vector<UserAction> actions);
    std::size_t pendingScripts(std::string_view PANEL_TITLE) const;

    // ---- Failure injection ----
    void failEveryCreatePanel(bool on);             // createPanel returns 0
    void failCreatePanelTitled(std::string title);  // only for this title
    void failAddControlLabelled(std::string label); // addControl returns 0 for the label
    void failAddControlOfType(ControlType type);    // ... for the type
    void failAddControlCall(std::int32_t nth);      // ... for the nth call (1 = first)
    void createPanelsWithoutSurface(bool on);       // new panels get surface 0

    // ---- Records ----
    const std::vector<ToolkitCall> &calls() const;
    // Described calls (ToolkitCall::describe), optionally only those whose op is `op`.
    std::vector<std::string> callLines(std::string_view op = {}) const;
    // Described calls about one panel or any of its controls, optionally only of `op`.
    std::vector<std::string> panelCallLines(std::size_t panelId, std::string_view op = {}) const;
    void clearCalls();

    std::size_t panelCount() const;
    const PanelState &panel(std::size_t id) const;              // throws std::out_of_range
    const PanelState &panelOf(const PanelRecord *record) const; // a live record; throws
    // The occurrence-th panel created with this title, or null.
    const PanelState *findPanel(std::string_view title, std::size_t occurrence = 0) const;

    std::size_t controlCount() const;
    const ControlState &control(std::size_t id) const;                // throws std::out_of_range
    const ControlState &controlOf(const ControlRecord *record) const; // a live record; throws
    // The occurrence-th control with this label on the panel, or null.
    const ControlState *findControl(std::size_t panelId, std::string_view label,
                                    std::size_t occurrence = 0) const;
    // The panel's controls of this type, in add order.
    std::vector<const ControlState *> controlsOfType(std::size_t panelId, ControlType type) const;

    // The live C records, or null once the panel was destroyed.
    PanelRecord *panelRecord(std::size_t panelId) const;
    ControlRecord *controlRecord(std::size_t controlId) const;

    std::int32_t panelWidth(std::size_t panelId) const;
    std::int32_t panelHeight(std::size_t panelId) const;

    // The panel's surface as it is now (empty for a panel without surface or destroyed).
    Picture surfacePicture(std::size_t panelId) const;
    // The window as the user last saw it: PanelState::shown with the host's button row that
    // the last openPanel's flags asked for (window::framed).
    Picture shownWindow(std::size_t panelId) const;
    // Writes shownWindow as a PNG file; why it was not written (never opened, no surface, or
    // the file could not be written), or nothing when it was.
    std::string writeShownPng(std::size_t panelId, const std::string &path) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace standin
