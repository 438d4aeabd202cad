#include "standin/cli/json_text.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zrhost {

namespace {

constexpr char32_t BYTE_CODE_POINT_BASE = 0xF700;
constexpr char32_t FIRST_BYTE_CODE_POINT = 0xF780;
constexpr char32_t LAST_BYTE_CODE_POINT = 0xF7FF;

struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

// The character at the start of bytes when it is well-formed UTF-8: the shortest form, no
// surrogate, nothing beyond U+10FFFF.
std::optional<Decoded> decodeCharacter(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        return Decoded{lead, 1};
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (length > bytes.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto continuation = static_cast<std::uint8_t>(bytes[i]);
        if ((continuation & 0xC0) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return std::nullopt;
    }
    return Decoded{codePoint, length};
}

// The code point standing for a byte 0x80..0xFF, in UTF-8 (three bytes: EF 9E/9F xx).
void appendByteCodePoint(std::uint8_t byte, std::string &text) {
    const char32_t codePoint = BYTE_CODE_POINT_BASE + byte;
    text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
}

nlohmann::json withJsonText(const nlohmann::json &value) {
    if (value.is_string()) {
        return jsonText(value.get_ref<const std::string &>());
    }
    if (value.is_array()) {
        nlohmann::json array = nlohmann::json::array();
        for (const auto &element : value) {
            array.push_back(withJsonText(element));
        }
        return array;
    }
    if (value.is_object()) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto &[key, element] : value.items()) {
            object[jsonText(key)] = withJsonText(element);
        }
        return object;
    }
    return value;
}

} // namespace

std::string jsonText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto character = decodeCharacter(bytes);
        const bool standsForByte = character && character->codePoint >= FIRST_BYTE_CODE_POINT &&
                                   character->codePoint <= LAST_BYTE_CODE_POINT;
        if (character && !standsForByte) {
            text.append(bytes.substr(0, character->length));
            bytes.remove_prefix(character->length);
            continue;
        }
        // A byte of no valid sequence, or one byte of a character that would read as a byte.
        const std::size_t length = character ? character->length : 1;
        for (std::size_t i = 0; i < length; ++i) {
            appendByteCodePoint(static_cast<std::uint8_t>(bytes[i]), text);
        }
        bytes.remove_prefix(length);
    }
    return text;
}

void writeJsonDocument(const nlohmann::json &document, std::ostream &out) {
    out << withJsonText(document).dump(2) << '\n';
}

void writeJsonDocument(const nlohmann::json &document, std::ostream &out,
                       const std::map<std::string, JsonElements> &streamed) {
    nlohmann::json skeleton = document;
    for (const auto &[key, elements] : streamed) {
        skeleton[key] = nlohmann::json::array();
    }
    const std::string text = withJsonText(skeleton).dump(2);
    // Where each array stands empty in the text, in the text's order. A key at the top is the
    // only thing that follows a line break and two spaces: strings hold no line break.
    std::map<std::size_t, const JsonElements *> places;
    for (const auto &[key, elements] : streamed) {
        const std::string place = "\n  " + nlohmann::json(jsonText(key)).dump() + ": ";
        places.emplace(text.find(place) + place.size(), &elements);
    }
    std::size_t written = 0;
    for (const auto &[at, elements] : places) {
        out.write(text.data() + written, static_cast<std::streamsize>(at - written));
        // As the whole document is written: each element on lines of its own, four spaces in.
        out << '[';
        bool first = true;
        (*elements)([&out, &first](const nlohmann::json &element) {
            out << (first ? "\n    " : ",\n    ");
            first = false;
            const std::string dumped = withJsonText(element).dump(2);
            std::size_t from = 0;
            for (std::size_t cut = dumped.find('\n'); cut != std::string::npos;
                 from = cut + 1, cut = dumped.find('\n', from)) {
                out.write(dumped.data() + from, static_cast<std::streamsize>(cut + 1 - from));
                out << "    ";
            }
            out.write(dumped.data() + from, static_cast<std::streamsize>(dumped.size() - from));
        });
        out << (first ? "]" : "\n  ]");
        written = at + std::string_view("[]").size();
    }
    out.write(text.data() + written, static_cast<std::streamsize>(text.size() - written));
    out << '\n';
}

} // namespace zrhost
