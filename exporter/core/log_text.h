// How a name stands in a log line. Names come from scene lines, object files and the file
// system, and may hold any byte; a line break or another control character written as it is
// would split one entry in two or hide part of it, so each is written as an escape: '%' and the
// byte's two hex digits ("%0A" for a line feed). The escape begins with a character that no host
// path uses as a separator, so an escaped name never reads as another path, and '%' itself is
// escaped ("%25") wherever a name holds it, so every escape reads back to one byte. Every other
// byte, the backslashes and slashes of host paths included, is written as it is: a name without
// a control character or '%' stands in the log exactly as it is.
#pragma once

#include <string>
#include <string_view>

namespace exporter {

std::string logText(std::string_view name);

} // namespace exporter
