#include "exporter/core/log_text.h"

#include <algorithm>

namespace exporter {

namespace {

constexpr char ESCAPE = '%';

bool isEscaped(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == ESCAPE;
}

} // namespace

std::string logText(std::string_view name) {
    if (std::none_of(name.begin(), name.end(), isEscaped)) {
        return std::string(name);
    }
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(name.size() + 8);
    for (const char c : name) {
        if (!isEscaped(c)) {
            text += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        text += ESCAPE;
        text += HEX_DIGITS[byte >> 4];
        text += HEX_DIGITS[byte & 0x0F];
    }
    return text;
}

} // namespace exporter
