// Names in zrhost's JSON documents. A name is bytes, not always UTF-8 (a scene may name
// "Images/\xff.tga"), and JSON strings are Unicode text, so each byte that is not part of a
// valid UTF-8 sequence is written as one private-use code point: U+F780..U+F7FF stands for the
// byte 0x80..0xFF (byte = code point - 0xF700). A name that holds such a character itself has
// each of its UTF-8 bytes written that way too, so a reader can tell the two apart. Everything
// else is written as the text it is. Decoding: every U+F780..U+F7FF becomes its byte, every
// other character its UTF-8 bytes.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zrhost {

// The "format" every document carries; it grows when a reader of an earlier one would misread it.
inline constexpr int JSON_FORMAT = 1;

// The bytes as valid UTF-8 text, by the rule above.
std::string jsonText(std::string_view bytes);

// Writes the document, indented by two, with every string (object keys included) passed through
// jsonText, and a newline. The document holds names as the bytes they are.
void writeJsonDocument(const nlohmann::json &document, std::ostream &out);

// An array given element by element as it is written, so that a listing of a hundred thousand
// files is never held whole: it is called once, with where to put each element, in order.
using JsonElements = std::function<void(const std::function<void(const nlohmann::json &)> &)>;

// The same document, with each of streamed's arrays at its key at the top (which document does
// not hold), written exactly as the document that held them whole would be.
void writeJsonDocument(const nlohmann::json &document, std::ostream &out,
                       const std::map<std::string, JsonElements> &streamed);

} // namespace zrhost
