#include "exporter/core/profile_values.h"

#include <algorithm>
#include <array>

#include "exporter/core/profile.h"

namespace exporter {

namespace {

struct Escape {
    char character;
    std::string_view code; // the two hex digits after '%', upper case
};

// '%' needs its own entry: the value "%2C" is saved as "%252C", and without that entry it would
// come back as a comma.
constexpr std::array<Escape, 4> ESCAPES = {{
    {'%', "25"},
    {',', "2C"},
    {'\r', "0D"},
    {'\n', "0A"},
}};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

} // namespace

std::string escapeProfileValue(std::string_view value) {
    std::string saved;
    saved.reserve(value.size());
    for (const char c : value) {
        const auto escape = std::find_if(ESCAPES.begin(), ESCAPES.end(),
                                         [c](const Escape &e) { return e.character == c; });
        if (escape == ESCAPES.end()) {
            saved += c;
        } else {
            saved += '%';
            saved += escape->code;
        }
    }
    return saved;
}

std::string unescapeProfileValue(std::string_view saved) {
    std::string value;
    value.reserve(saved.size());
    for (std::size_t at = 0; at < saved.size(); ++at) {
        // Two characters must follow, so the '%' in "50%" or "5%2" stays as text.
        if (saved[at] == '%' && saved.size() - at > 2) {
            const std::array<char, 2> code{upper(saved[at + 1]), upper(saved[at + 2])};
            const auto escape = std::find_if(ESCAPES.begin(), ESCAPES.end(), [&](const Escape &e) {
                return e.code[0] == code[0] && e.code[1] == code[1];
            });
            if (escape != ESCAPES.end()) {
                value += escape->character;
                // Passes the two digits; the loop's own step passes the '%'. The decoded character
                // is not looked at again, so "%252C" ends as "%2C".
                at += 2;
                continue;
            }
        }
        value += saved[at];
    }
    return value;
}

std::optional<std::string> textSettingLine(std::string_view key, std::string_view value) {
    if (value.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string line = std::string(key) + "," + escapeProfileValue(value);
    line += value.empty() ? "\n" : ",noop\n";
    // The line end reads as one character, as the loader counts it.
    if (line.size() > PROFILE_PIECE_LENGTH) {
        return std::nullopt;
    }
    return line;
}

} // namespace exporter
