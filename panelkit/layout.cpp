/*
 * Arranges controls on a panel and draws frames around them. Positions are read back from the
 * controls and written through moveTo, so each placement builds on the ones before it: a control
 * has to be in its final place before others are placed below or beside it. The framing functions
 * read the boxes at the time of the call and keep nothing, so they have to run again after a move
 * or a redraw.
 */
#include "panelkit/layout.h"

#include <algorithm>
#include <array>
#include <optional>

#include "panelkit/control_values.h"

namespace panelkit {
namespace {

// A control is moved by setting its left and then its top, both every time: a move that
// changes one of them writes the other back as it was read.
void moveTo(ControlRecord *control, std::int32_t left, std::int32_t top) {
    writeInteger(control, CA_LEFT, left);
    writeInteger(control, CA_TOP, top);
}

// A left top corner and a size in pixels; the right and bottom edges are derived by adding the
// size.
struct Box {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
};

// The whole control, label included.
Box outerBox(ControlRecord *control) {
    return {readPixels(control, CA_LEFT), readPixels(control, CA_TOP),
            readPixels(control, CA_WIDTH), readPixels(control, CA_HEIGHT)};
}

// Only the part right of the label, in the same panel coordinates as the outer box.
Box fieldBox(ControlRecord *control) {
    return {readPixels(control, CA_FIELD_LEFT), readPixels(control, CA_FIELD_TOP),
            readPixels(control, CA_FIELD_WIDTH), readPixels(control, CA_FIELD_HEIGHT)};
}

// What a drawing call needs; both pointers are the toolkit's and are only borrowed for one call.
struct DrawTarget {
    const PanelServices *services;
    PanelRecord *panel;
};

// False when the control does not say which panel and toolkit it belongs to.
bool findDrawTarget(ControlRecord *control, DrawTarget &target) {
    // Both attributes are pointers carried as integers, so a missing one shows up as 0. The
    // control itself must not be null.
    target.services = reinterpret_cast<const PanelServices *>(readInteger(control, CA_SERVICES));
    target.panel = reinterpret_cast<PanelRecord *>(readInteger(control, CA_PANEL));
    return target.services != nullptr && target.panel != nullptr;
}

std::int32_t largestOverControls(const PanelServices *services, PanelRecord *panel,
                                 std::int32_t code) {
    // Starting from 0 makes a panel without controls answer 0.
    std::int32_t largest = 0;
    // A null control asks for the first one; each later call passes the previous control to get
    // its successor.
    for (ControlRecord *control = services->nextControl(panel, nullptr); control != nullptr;
         control = services->nextControl(panel, control)) {
        largest = std::max(largest, readPixels(control, code));
    }
    return largest;
}

void drawSegment(const DrawTarget &target, std::int32_t colour, std::int32_t x1, std::int32_t y1,
                 std::int32_t x2, std::int32_t y2) {
    target.services->drawServices->drawLine(target.panel, colour, x1, y1, x2, y2);
}

// The box's edges in the order top, bottom, left, [divider,] right; the divider is a vertical
// line that far right of the left edge.
void drawFrame(const DrawTarget &target, std::int32_t colour, const Box &box,
               std::optional<std::int32_t> divider) {
    // The far edges lie at corner plus size: a box at left 10 with width 100 has its right line at
    // x = 110.
    const std::int32_t right = box.left + box.width;
    const std::int32_t bottom = box.top + box.height;
    drawSegment(target, colour, box.left, box.top, right, box.top);
    drawSegment(target, colour, box.left, bottom, right, bottom);
    drawSegment(target, colour, box.left, box.top, box.left, bottom);
    if (divider) {
        drawSegment(target, colour, box.left + *divider, box.top, box.left + *divider, bottom);
    }
    drawSegment(target, colour, right, box.top, right, bottom);
}

} // namespace

std::int32_t widestLabel(const PanelServices *services, PanelRecord *panel) {
    return largestOverControls(services, panel, CA_LABEL_WIDTH);
}

std::int32_t widestControl(const PanelServices *services, PanelRecord *panel) {
    return largestOverControls(services, panel, CA_WIDTH);
}

// The offset is added to the control's present left, so a second call shifts it again. With left
// 4, width 300 and a control 100 wide, the new left is 104. A control wider than the given width
// moves to the left.
void centerInWidth(std::int32_t width, ControlRecord *control) {
    if (control == nullptr) {
        return;
    }
    const std::int32_t left = readPixels(control, CA_LEFT);
    const std::int32_t controlWidth = readPixels(control, CA_WIDTH);
    const std::int32_t top = readPixels(control, CA_TOP);
    moveTo(control, left + (width - controlWidth) / 2, top);
}

// Makes labels of different widths end at the same x. With left 4, column 80 and a label 30 wide,
// the control moves to 54 and its label ends at 84. Passing widestLabel as the column keeps every
// shift at 0 or more. Like centring, it adds to the present left, so it is meant to be applied
// once per control.
void alignLabelColumn(std::int32_t column, ControlRecord *control) {
    if (control == nullptr) {
        return;
    }
    const std::int32_t left = readPixels(control, CA_LEFT);
    const std::int32_t labelWidth = readPixels(control, CA_LABEL_WIDTH);
    const std::int32_t top = readPixels(control, CA_TOP);
    moveTo(control, left + column - labelWidth, top);
}

// Changes only the vertical position: the control's top becomes the bottom edge of the one above,
// with no gap.
void placeBelow(ControlRecord *above, ControlRecord *control) {
    if (above == nullptr || control == nullptr) {
        return;
    }
    const std::int32_t top = readPixels(above, CA_TOP) + readPixels(above, CA_HEIGHT);
    moveTo(control, readPixels(control, CA_LEFT), top);
}

// The first control stays where it is and gives the row its top. The others follow edge to edge,
// up to the first null one; controls after a null are not moved.
void placeInRow(ControlRecord *first, ControlRecord *second, ControlRecord *third,
                ControlRecord *fourth, ControlRecord *fifth, ControlRecord *sixth) {
    if (first == nullptr || second == nullptr) {
        return;
    }
    std::int32_t x = readPixels(first, CA_LEFT) + readPixels(first, CA_WIDTH);
    const std::int32_t y = readPixels(first, CA_TOP);
    for (ControlRecord *control : std::array{second, third, fourth, fifth, sixth}) {
        if (control == nullptr) {
            return;
        }
        moveTo(control, x, y);
        // Advances by the width of the control just placed: a first control at left 10, 50 wide,
        // and a second 30 wide put the second at 60 and the third at 90.
        x += readPixels(control, CA_WIDTH);
    }
}

// Draws one group border around the smallest box that holds all the given controls. The first must
// not be null, since it supplies the panel and the starting box; a null among the others is
// skipped and later ones still count.
void frameControls(ControlRecord *first, ControlRecord *second, ControlRecord *third,
                   ControlRecord *fourth, ControlRecord *fifth, ControlRecord *sixth) {
    DrawTarget target{};
    if (!findDrawTarget(first, target)) {
        return;
    }
    const Box firstBox = outerBox(first);
    std::int32_t left = firstBox.left;
    std::int32_t top = firstBox.top;
    // Edges are compared rather than widths, because a narrow control may still reach furthest
    // right. Boxes from 10 to 60 and from 40 to 120 join to left 10 and width 110.
    std::int32_t right = firstBox.left + firstBox.width;
    std::int32_t bottom = firstBox.top + firstBox.height;
    for (ControlRecord *control : std::array{second, third, fourth, fifth, sixth}) {
        if (control == nullptr) {
            continue;
        }
        const Box box = outerBox(control);
        left = std::min(left, box.left);
        top = std::min(top, box.top);
        right = std::max(right, box.left + box.width);
        bottom = std::max(bottom, box.top + box.height);
    }
    target.services->drawServices->drawBorder(target.panel, BORDER_GROUP, left, top, right - left,
                                              bottom - top);
}

void outlineControl(ControlRecord *control) {
    DrawTarget target{};
    if (!findDrawTarget(control, target)) {
        return;
    }
    // The divider falls at the label's width, where the label ends. The field frame comes second,
    // so its colour shows where the two frames overlap.
    drawFrame(target, COLOR_CONTROL_FRAME, outerBox(control), readPixels(control, CA_LABEL_WIDTH));
    drawFrame(target, COLOR_FIELD_FRAME, fieldBox(control), std::nullopt);
}

void outlineAllControls(const PanelServices *services, PanelRecord *panel) {
    for (ControlRecord *control = services->nextControl(panel, nullptr); control != nullptr;
         control = services->nextControl(panel, control)) {
        // Each control is asked for its own panel and toolkit again, so one that does not name
        // them is passed over and the walk goes on.
        outlineControl(control);
    }
}

} // namespace panelkit
