/*
 * Wraps the getAttr and setAttr calls of a control, filling in the ControlValue record that each
 * call needs.
 */
#include "panelkit/control_values.h"

#include <array>

namespace panelkit {

std::intptr_t readInteger(ControlRecord *control, std::int32_t code) {
    // Zeroed first, so an attribute the control leaves unfilled reads as 0 or a null pointer.
    ControlValue value{};
    value.type = VAL_INTEGER;
    control->getAttr(control, code, &value);
    return value.value.integer;
}

std::int32_t readPixels(ControlRecord *control, std::int32_t code) {
    return static_cast<std::int32_t>(readInteger(control, code));
}

void writeInteger(ControlRecord *control, std::int32_t code, std::intptr_t number) {
    ControlValue value{};
    value.type = VAL_INTEGER;
    value.value.integer = number;
    control->setAttr(control, code, &value);
}

void writeText(ControlRecord *control, std::int32_t code, std::string_view text) {
    // The record takes a writable, zero-terminated text, and a string_view guarantees neither. The
    // copy lives only until this function returns.
    std::string copy(text);
    ControlValue value{};
    value.type = VAL_STRING;
    value.value.text = copy.data();
    value.size = static_cast<std::int32_t>(copy.size());
    control->setAttr(control, code, &value);
}

std::string readText(ControlRecord *control) {
    std::array<char, TEXT_BUFFER_SIZE> buffer{};
    ControlValue value{};
    value.type = VAL_STRING;
    value.value.text = buffer.data();
    value.size = TEXT_BUFFER_SIZE;
    control->getAttr(control, CA_VALUE, &value);
    // Ends the text even if the control filled the whole buffer, so at most 511 characters come
    // back.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

} // namespace panelkit
