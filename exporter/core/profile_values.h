// How a text value stands in a profile line. The loader knows no escapes: it splits a line at
// every comma, ends it at its line break, ends its text at a NUL and reads a long line in
// pieces. So a value is stored exactly as it is, and a value that no line can hold whole is
// not stored: a line that held it would load back as another value, or as other settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exporter {

// The line, its line end included, that the loader reads as the setting key with exactly this
// value and as nothing else: "key,value,noop" and, for an empty value, "key," (a comma followed
// by the line end is the loader's empty value, where "key,,noop" would read as "noop").
// Nothing when the value holds a comma, a line break or a NUL, or when the line would not fit
// one piece of the loader.
std::optional<std::string> textSettingLine(std::string_view key, std::string_view value);

} // namespace exporter
