// The folders zrhost gives the host's directory service when the command line names none.
#pragma once

#include <optional>
#include <string>

namespace zrhost {

// A per-user configuration folder, created when missing: $XDG_CONFIG_HOME/zrhost, else
// $HOME/.config/zrhost. None when neither variable is set or it cannot be created.
std::optional<std::string> defaultInstallFolder();

// A content folder given on the command line made absolute and clean (no "." or ".." parts,
// no trailing separator, so that a path joined to it has no "//"); otherwise when none.
std::string contentFolder(const std::optional<std::string> &given, std::string otherwise);

// The system's temporary folder.
std::string defaultTempFolder();

} // namespace zrhost
