#include "standin/cli/zrhost.h"

namespace zrhost {

namespace {

constexpr const char *USAGE =
    "usage: zrhost export SCENE --to DIR [--project NAME] [--content DIR] [--install DIR]\n"
    "                     [--temp DIR] [--cancel] [--snapshot FILE.png]\n"
    "       zrhost gallery [--tabs N] [--rows R] [--columns C] [--pick INDEX] [--cancel]\n"
    "                      [--snapshot FILE.png]\n"
    "       zrhost verify SCENE [--content DIR]\n"
    "       zrhost modules [MODULE...]\n";

} // namespace

int run(const std::vector<std::string> &arguments, Console console) {
    if (arguments.empty()) {
        console.err << USAGE;
        return EXIT_USAGE;
    }
    const std::string &command = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (command == "modules")
        return runModules(rest, console);
    if (command == "export")
        return runExport(rest, console);
    if (command == "verify")
        return runVerify(rest, console);
    if (command == "gallery")
        return runGallery(rest, console);
    console.err << "zrhost: unknown command " << command << '\n' << USAGE;
    return EXIT_USAGE;
}

} // namespace zrhost
