// Reading and writing control attributes through a control's own operations. Pointers and
// handlers travel as pointer-wide VAL_INTEGER values.
#pragma once

#include <cstdint>
#include <string>

#include "host/zr_panels.h"

namespace gallery {

inline std::intptr_t readInteger(ControlRecord *control, std::int32_t code) {
    ControlValue value{};
    value.type = VAL_INTEGER;
    control->getAttr(control, code, &value);
    return value.intValue;
}

inline std::int32_t readPixels(ControlRecord *control, std::int32_t code) {
    return static_cast<std::int32_t>(readInteger(control, code));
}

inline void writeInteger(ControlRecord *control, std::int32_t code, std::intptr_t number) {
    ControlValue value{};
    value.type = VAL_INTEGER;
    value.intValue = number;
    control->setAttr(control, code, &value);
}

template <typename Pointer> void writePointer(ControlRecord *control, std::int32_t code,
                                              Pointer pointer) {
    writeInteger(control, code, reinterpret_cast<std::intptr_t>(pointer));
}

inline void writeText(ControlRecord *control, std::int32_t code, std::string text) {
    ControlValue value{};
    value.type = VAL_STRING;
    value.text = text.data();
    value.size = static_cast<std::int32_t>(text.size());
    control->setAttr(control, code, &value);
}

} // namespace gallery
