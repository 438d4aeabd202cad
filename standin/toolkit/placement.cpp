/*
 * Works out the starting boxes of a control from its type, label and shape. placeNewControl takes
 * the field size from fieldSize, then stacks the control under the previous one and splits the
 * outer box into a label part and a field part. Text widths are byte counts times fixed character
 * widths; no font is measured.
 */
#include "standin/toolkit/placement.h"

#include <algorithm>
#include <string>

#include "host/zr_panels.h"
#include "standin/toolkit/toolkit.h"

namespace standin {

namespace {

using namespace placement;

std::int32_t textWidth(const std::string &text, std::int32_t perCharacter) {
    // Labels are short; the clamp only keeps an absurdly long one from overflowing.
    const auto characters = std::min<std::size_t>(text.size(), 100000);
    return static_cast<std::int32_t>(characters) * perCharacter;
}

std::int32_t cells(std::int32_t count) { return std::clamp(count, 0, 100000) * ZR_CHAR_CELL; }

struct FieldSize {
    std::int32_t width;
    std::int32_t height;
};

// A type without a branch here ends at the last return and gets its descriptor's size, so a new
// type needs a branch only if its size comes from elsewhere.
FieldSize fieldSize(const ControlState &control) {
    const ControlType type = control.type;
    if (type == ControlType::Text) {
        // Starting at 1, as the row count does below, gives a control without text a box of one
        // character by one row. Lines of 3 and 8 bytes give 8 * TEXT_CHAR_WIDTH by 2 * ROW_HEIGHT.
        std::int32_t longest = 1;
        for (const auto &line : control.lines) {
            longest = std::max(longest, textWidth(line, 1));
        }
        const auto rows = std::max<std::int32_t>(
            1, static_cast<std::int32_t>(std::min<std::size_t>(control.lines.size(), 10000)));
        return {longest * TEXT_CHAR_WIDTH, rows * ROW_HEIGHT};
    }
    if (type == ControlType::Info || type == ControlType::Edit) {
        return {cells(control.descWidth), FIELD_HEIGHT};
    }
    if (type == ControlType::Button) {
        return {textWidth(control.label, LABEL_CHAR_WIDTH) + 2 * BUTTON_PADDING, BUTTON_HEIGHT};
    }
    if (type == ControlType::Num) {
        return {NUMBER_WIDTH, FIELD_HEIGHT};
    }
    if (type == ControlType::Bool) {
        return {FIELD_HEIGHT, FIELD_HEIGHT};
    }
    if (type == ControlType::TabChoice) {
        std::int32_t width = 0;
        for (const auto &item : control.items) {
            width += textWidth(item, LABEL_CHAR_WIDTH) + 2 * BUTTON_PADDING;
        }
        return {width, BUTTON_HEIGHT};
    }
    if (type == ControlType::ListBox) {
        // A list box's descWidth is already in pixels, so it is clamped but not multiplied by the
        // character cell.
        return {std::clamp(control.descWidth, 0, 100000),
                std::clamp(control.visibleRows, 0, 10000) * ROW_HEIGHT + 4};
    }
    return {control.field.width, control.field.height}; // an area: its descriptor's size
}

} // namespace

void placeNewControl(ControlState &control, const ControlState *previous) {
    const bool labelInside = control.type == ControlType::Button;
    // Zero puts the field at the outer box's left edge: a button's label is counted in its field
    // width, and a list box's label takes a row of its own.
    control.labelWidth = labelInside || control.label.empty() || labelAbove(control)
                             ? 0
                             : textWidth(control.label, LABEL_CHAR_WIDTH) + LABEL_GAP;
    const std::int32_t labelRow = labelAbove(control) ? ROW_HEIGHT : 0;
    const FieldSize size = fieldSize(control);
    control.outer.left = LEFT_MARGIN;
    // Uses the previous control's outer box as it stands now: with top 40 and height 20, this one
    // starts at 60 + CONTROL_GAP.
    control.outer.top = previous == nullptr ? TOP_MARGIN : previous->outer.bottom() + CONTROL_GAP;
    control.outer.width = control.labelWidth + size.width;
    control.outer.height = labelRow + size.height;
    control.field = {control.outer.left + control.labelWidth, control.outer.top + labelRow,
                     size.width, size.height};
}

bool labelAbove(const ControlState &control) {
    return control.type == ControlType::ListBox && !control.label.empty();
}

} // namespace standin
