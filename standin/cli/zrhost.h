// zrhost's commands. Each takes its arguments after the command word, prints what the user
// would have seen to out and problems to err, and returns the exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zrhost {

inline constexpr int EXIT_SUCCEEDED = 0;
inline constexpr int EXIT_FAILED = 1;    // the run showed an error, or verify found gaps
inline constexpr int EXIT_USAGE = 2;     // bad arguments, or a module that cannot be loaded
inline constexpr int EXIT_CANCELLED = 3; // the user cancelled

struct Console {
    std::ostream &out;
    std::ostream &err;
    bool terminal = false; // out is a terminal: monitors draw a progress bar
    int columns = 80;      // the terminal's width
};

// Dispatches on the first argument (the command word); no command or an unknown one is a
// usage error. "-h"/"--help" and "--version" are answered here.
int run(const std::vector<std::string> &arguments, Console console);

int runModules(const std::vector<std::string> &arguments, Console console);
int runExport(const std::vector<std::string> &arguments, Console console);
int runVerify(const std::vector<std::string> &arguments, Console console);
int runList(const std::vector<std::string> &arguments, Console console);
int runGallery(const std::vector<std::string> &arguments, Console console);
int runDeliver(const std::vector<std::string> &arguments, Console console);

} // namespace zrhost
