// Reading and writing control attributes through a control's own operations. Pointers and
// handlers travel as pointer-wide VAL_INTEGER values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/zr_panels.h"

namespace panelkit {

std::intptr_t readInteger(ControlRecord *control, std::int32_t code);
std::int32_t readPixels(ControlRecord *control, std::int32_t code);
void writeInteger(ControlRecord *control, std::int32_t code, std::intptr_t number);

template <typename Pointer>
void writePointer(ControlRecord *control, std::int32_t code, Pointer pointer) {
    writeInteger(control, code, reinterpret_cast<std::intptr_t>(pointer));
}

// Sets a text value: the text and its length in bytes.
void writeText(ControlRecord *control, std::int32_t code, std::string_view text);
// The control's CA_VALUE text, read through a buffer of TEXT_BUFFER_SIZE bytes.
inline constexpr std::int32_t TEXT_BUFFER_SIZE = 512;
std::string readText(ControlRecord *control);

} // namespace panelkit
