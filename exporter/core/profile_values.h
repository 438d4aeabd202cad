// How a text value stands in a profile line. Commas separate the fields and a line break ends
// the line, so a value holding either, or the escape character itself, is saved with those
// characters escaped; every other character is saved as it is. The loader reads a long line in
// pieces, each taken for a line of its own, and ends a text at a NUL: a value whose line cannot
// be read whole is not saved at all, since it would load back as another value, or as other
// settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exporter {

// '%', ',', CR and LF as "%25", "%2C", "%0D" and "%0A"; nothing else changes.
std::string escapeProfileValue(std::string_view value);

// The four escapes back to their characters (hex digits in either case); any other '%' stays.
std::string unescapeProfileValue(std::string_view saved);

// The line, its line end included, that the loader reads as the setting key with exactly this
// value and as nothing else: "key,ESCAPED,noop" and, for an empty value, "key," (a comma
// followed by the line end is the loader's empty value, where "key,,noop" would read as "noop").
// Nothing when the value holds a NUL, or when the escaped line would not fit one piece of the
// loader.
std::optional<std::string> textSettingLine(std::string_view key, std::string_view value);

} // namespace exporter
