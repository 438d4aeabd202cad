// Internal to the platform layer: names made unique by a random stem, for the files that must
// meet nothing already there (temporary files, reserved files).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::detail {

// A stem is this many digits and lowercase letters.
inline constexpr std::size_t UNIQUE_STEM_LENGTH = 6;
bool isUniqueStemCharacter(char c);

// Claims a name made of namePrefix, a random stem and suffix. claim creates something under
// the name it is given, exclusively, and tells why it could not; a name that is taken already
// (EEXIST) makes a fresh stem be tried, a bounded number of times. The name claimed is put in
// claimed; otherwise the result tells why none was.
std::error_code claimUniqueName(std::string_view namePrefix, std::string_view suffix,
                                const std::function<std::error_code(const std::string &)> &claim,
                                std::string &claimed);

} // namespace platform::detail
