// Small helpers that call the toolkit the way a module does, through its C tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/zr_panels.h"

namespace toolkit_test {

inline std::intptr_t getInt(ControlRecord *control, std::int32_t code) {
    // The start value is returned unchanged if getAttr writes nothing, so an unanswered attribute
    // does not pass as 0.
    ControlValue value{VAL_INTEGER, {-12345}, 0};
    control->getAttr(control, code, &value);
    return value.value.integer;
}

inline void setInt(ControlRecord *control, std::int32_t code, std::intptr_t number) {
    // Pointers such as user data and handlers also go through here, cast to an integer by the
    // caller.
    ControlValue value{VAL_INTEGER, {number}, 0};
    control->setAttr(control, code, &value);
}

inline void setText(ControlRecord *control, const std::string &text) {
    // The copy supplies the non-const pointer that the value needs and lives until setAttr has
    // returned. The size passed with it leaves out the terminator.
    std::string copy = text;
    ControlValue value{VAL_STRING, {.text = copy.data()}, static_cast<std::int32_t>(copy.size())};
    control->setAttr(control, CA_VALUE, &value);
}

inline std::string getText(ControlRecord *control, std::int32_t capacity = 512) {
    // The capacity includes the terminator, so the default of 512 reads at most 511 characters.
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 1, '#');
    ControlValue value{VAL_STRING, {.text = buffer.data()}, capacity};
    control->getAttr(control, CA_VALUE, &value);
    return std::string(buffer.data());
}

inline ControlDesc simpleDesc(std::int32_t type) {
    // The braces matter: without them, members that are not set afterwards would be indeterminate.
    ControlDesc desc{};
    desc.type = type;
    return desc;
}

inline ControlDesc stringDesc(std::int32_t width) {
    ControlDesc desc = simpleDesc(VAL_STRING);
    desc.shape.string.width = width;
    return desc;
}

inline ControlDesc areaDesc(std::int32_t width, std::int32_t height) {
    ControlDesc desc = simpleDesc(VAL_AREA);
    desc.shape.area.width = width;
    desc.shape.area.height = height;
    return desc;
}

inline ControlDesc listDesc(std::int32_t width, std::int32_t rows, ListCountFunc count,
                            ListItemFunc item) {
    ControlDesc desc = simpleDesc(VAL_LIST);
    desc.shape.list.width = width;
    desc.shape.list.visibleRows = rows;
    // Either callback may be null when only the layout matters. When called, they receive the
    // control's user data.
    desc.shape.list.count = count;
    desc.shape.list.item = item;
    return desc;
}

} // namespace toolkit_test
