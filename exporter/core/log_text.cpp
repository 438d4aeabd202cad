/*
 * Turns a name into text fit for one log line: names without control characters are copied whole,
 * others are rebuilt byte by byte with escapes.
 */
#include "exporter/core/log_text.h"

#include <algorithm>

namespace exporter {

namespace {

// Takes unsigned char because a signed byte from 0x80 up would be negative and pass as below 0x20.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

} // namespace

std::string logText(std::string_view name) {
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return isControl(static_cast<unsigned char>(c)); })) {
        return std::string(name);
    }
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(name.size() + 8);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (!isControl(byte)) {
            text += c;
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else {
            text += "\\x";
            // The high half of the byte comes first: 0x1B gives 1, then B.
            text += HEX_DIGITS[byte >> 4];
            text += HEX_DIGITS[byte & 0x0F];
        }
    }
    return text;
}

} // namespace exporter
