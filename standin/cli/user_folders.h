// The folders zrhost gives the host's directory service when the command line names none.
#pragma once

#include <optional>
#include <string>

namespace zrhost {

// A per-user configuration folder, created when missing: $XDG_CONFIG_HOME/zrhost, else
// $HOME/.config/zrhost. None when neither variable is set or it cannot be created.
std::optional<std::string> defaultInstallFolder();

// The system's temporary folder.
std::string defaultTempFolder();

} // namespace zrhost
