// Likely mistakes in a scene line that the host would pass over without a word: a keyword
// misspelt, a keyword run on into more letters, an image suffix misspelt, a file or folder name
// that begins or ends with a blank.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// What looks wrong in one scene line, or none: "LoadObjekt is no keyword; did you mean
// LoadObject?". The line is still kept as the reader keeps it.
std::optional<std::string> sceneLineWarning(std::string_view line);

// Edits (insert, delete, replace, swap two neighbours) between a and b, case-sensitive.
std::size_t editDistance(std::string_view a, std::string_view b);

} // namespace standin
