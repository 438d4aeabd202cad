/*
 * Turns one control's stored state into pixels on a panel surface. paintControlLook is the entry:
 * it settles the hidden case, paints the label, then picks the drawing by control type, so the
 * field goes on top of whatever the label left there. Small helpers derive boxes from the
 * control's outer and field boxes, and texts are handed over with the box they may occupy. The
 * control is only read, so the same state gives the same picture on every call.
 */
#include "standin/toolkit/control_look.h"

#include <algorithm>
#include <string>

#include "standin/toolkit/painter.h"
#include "standin/toolkit/placement.h"
#include "standin/toolkit/text_painter.h"
#include "standin/toolkit/toolkit.h"

namespace standin {

namespace {

using painter::Align;
using namespace placement;

// Room left between a field's frame and its text.
constexpr std::int32_t TEXT_INSET = 3;
// Room between a right-aligned label and its field.
constexpr std::int32_t LABEL_TO_FIELD = 4;

// Sizes stop at zero, so a box smaller than its two margins becomes empty instead of negative:
// width 5 inset by 3 gives max(0, 5 - 6) = 0, while the left edge still moves by 3.
Box inset(const Box &box, std::int32_t by) {
    return {box.left + by, box.top + by, std::max(0, box.width - 2 * by),
            std::max(0, box.height - 2 * by)};
}

// Boxes that do not overlap give a size of zero, not a negative one: spans 0 to 10 and 20 to 30
// give left 20, right 10 and width 0.
Box intersection(const Box &a, const Box &b) {
    const std::int32_t left = std::max(a.left, b.left);
    const std::int32_t top = std::max(a.top, b.top);
    const std::int32_t right = std::min(a.right(), b.right());
    const std::int32_t bottom = std::min(a.bottom(), b.bottom());
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

std::uint32_t textColour(const ControlState &control) {
    return control.disabled() ? palette::DISABLED_TEXT : palette::TEXT;
}

// A row of a multi-line field: left-aligned, cut at the field's inner edge.
void fieldRow(ZrSurface *surface, const std::string &line, const Box &inner, std::int32_t row,
              std::uint32_t colour) {
    // A last row that fits only in part is cut by the intersection, not dropped.
    const Box cell{inner.left, inner.top + row * ROW_HEIGHT, inner.width, ROW_HEIGHT};
    painter::text(surface, line, intersection(cell, inner), Align::Left, colour);
}

// Labels stand right-aligned against their field, as in a column of aligned fields; a text
// control's label faces its first line; a list box's stands above its field.
void paintLabel(ZrSurface *surface, const ControlState &control) {
    // The label above takes its left edge and width from the field but its top from the outer box,
    // which starts higher.
    if (labelAbove(control)) {
        const Box row{control.field.left, control.outer.top, control.field.width, ROW_HEIGHT};
        painter::text(surface, control.label, row, Align::Left, textColour(control));
        return;
    }
    if (control.labelWidth <= 0) {
        return;
    }
    // A text control can be many rows high, so its label gets one row; for the other types a tall
    // control keeps its label near its top instead of halfway down.
    const std::int32_t height = control.type == ControlType::Text
                                    ? ROW_HEIGHT
                                    : std::min(control.outer.height, FIELD_HEIGHT);
    // The cell ends short of the field by the gap: outer left 10 and field left 60 give a width of
    // 60 - 10 - 4 = 46.
    const Box cell{control.outer.left, control.outer.top,
                   std::max(0, control.field.left - control.outer.left - LABEL_TO_FIELD),
                   std::max(0, height)};
    painter::text(surface, control.label, cell, Align::Right, textColour(control));
}

void paintTabs(ZrSurface *surface, const ControlState &control) {
    const std::uint32_t face = control.disabled() ? palette::DISABLED : palette::FIELD;
    Box tab = control.field;
    // Widths follow from the byte count of each item, and the cap keeps a huge size from wrapping
    // in the cast to 32 bits.
    for (std::size_t i = 0; i < control.items.size(); ++i) {
        tab.width =
            static_cast<std::int32_t>(std::min<std::size_t>(control.items[i].size(), 100000)) *
                LABEL_CHAR_WIDTH +
            2 * BUTTON_PADDING;
        // The value is an index into the items; one that matches no item leaves every tab in the
        // button colour.
        const bool current = static_cast<std::intptr_t>(i) == control.value;
        painter::fill(surface, tab, current ? face : palette::BUTTON);
        painter::frame(surface, tab, palette::CONTROL_FRAME);
        // The text is cut at the field's edge as well as at the tab's own, since the tabs together
        // may be wider than the field.
        painter::text(surface, control.items[i], intersection(inset(tab, 2), control.field),
                      Align::Centre, textColour(control));
        tab.left += tab.width;
    }
}

void paintListRows(ZrSurface *surface, const ControlState &control) {
    const Box inner = inset(control.field, 2);
    // Texts start one pixel further in than the selection bar, which spans the full inner width.
    const Box rows{inner.left + 1, inner.top, std::max(0, inner.width - 2), inner.height};
    for (std::size_t row = 0; row < control.listRows.size(); ++row) {
        const auto index = static_cast<std::int32_t>(row);
        // Stops at the first row that would start at or below the bottom edge; a row that starts
        // just above it is still drawn, cut short.
        if (index * ROW_HEIGHT >= rows.height) {
            break;
        }
        std::uint32_t colour = textColour(control);
        // The bar is filled before the text, which it would otherwise cover. A value of -1, as a
        // new list box has, matches no row.
        if (control.value == index) {
            painter::fill(
                surface,
                intersection({inner.left, inner.top + index * ROW_HEIGHT, inner.width, ROW_HEIGHT},
                             inner),
                palette::SELECTED_ROW);
            colour = palette::FIELD;
        }
        fieldRow(surface, control.listRows[row], rows, index, colour);
    }
}

} // namespace

void paintControlLook(ZrSurface *surface, const ControlState &control) {
    if (surface == nullptr) {
        return;
    }
    // A hidden control returns before its label is painted, or the label would reappear on the
    // cleared box.
    if (control.hidden()) {
        painter::fill(surface, control.outer, palette::BACKGROUND);
        return;
    }
    const ControlType type = control.type;
    const std::uint32_t face = control.disabled() ? palette::DISABLED : palette::FIELD;
    const Box textCell = inset(control.field, TEXT_INSET);
    paintLabel(surface, control);
    if (type == ControlType::Button) {
        painter::fill(surface, control.field,
                      control.disabled() ? palette::DISABLED : palette::BUTTON);
        painter::frame(surface, control.field, palette::CONTROL_FRAME);
        painter::text(surface, control.label, inset(control.field, 2), Align::Centre,
                      textColour(control));
    } else if (type == ControlType::TabChoice) {
        paintTabs(surface, control);
    } else if (type == ControlType::Bool) {
        painter::fill(surface, control.field, face);
        painter::frame(surface, control.field, palette::FIELD_FRAME);
        // Any nonzero value counts as set. The mark lies 4 pixels inside the field, so a field 8
        // pixels wide or less shows none.
        if (control.value != 0) {
            painter::fill(surface, inset(control.field, 4), palette::CONTROL_FRAME);
        }
    } else if (type == ControlType::Area) {
        painter::fill(surface, control.field, palette::BACKGROUND);
    } else if (type == ControlType::Text) {
        for (std::size_t row = 0; row < control.lines.size(); ++row) {
            fieldRow(surface, control.lines[row], control.field, static_cast<std::int32_t>(row),
                     textColour(control));
            // Tested after the row is drawn, so the loop ends once the next row would start at or
            // below the field's bottom.
            if (static_cast<std::int32_t>(row + 1) * ROW_HEIGHT >= control.field.height) {
                break;
            }
        }
    } else {
        // Info, Edit, Num and ListBox share this field; Num shows its integer value, while Info
        // and Edit show the text.
        painter::fill(surface, control.field, face);
        painter::frame(surface, control.field, palette::FIELD_FRAME);
        if (type == ControlType::ListBox) {
            paintListRows(surface, control);
        } else if (type == ControlType::Num) {
            painter::text(surface, std::to_string(control.value), textCell, Align::Left,
                          textColour(control));
        } else {
            painter::text(surface, control.text, textCell, Align::Left, textColour(control));
        }
    }
}

} // namespace standin
