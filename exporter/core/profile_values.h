// How a text value stands in a profile line. Commas separate the fields and a line break ends
// the line, so a value holding either, or the escape character itself, is saved with those
// characters escaped; every other character is saved as it is.
#pragma once

#include <string>
#include <string_view>

namespace exporter {

// '%', ',', CR and LF as "%25", "%2C", "%0D" and "%0A"; nothing else changes.
std::string escapeProfileValue(std::string_view value);

// The four escapes back to their characters (hex digits in either case); any other '%' stays.
std::string unescapeProfileValue(std::string_view saved);

} // namespace exporter
