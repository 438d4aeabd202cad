// How a name stands in a log line. Names come from scene lines, object files and the file
// system, and may hold any byte; a line break or another control character written as it is
// would split one entry in two or hide part of it, so each is written as an escape: "\n",
// "\r", "\t", or "\x" and two hex digits. Every other byte, the backslashes of host paths
// included, is written as it is.
#pragma once

#include <string>
#include <string_view>

namespace exporter {

std::string logText(std::string_view name);

} // namespace exporter
