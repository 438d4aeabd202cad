/*
 * Chooses a command by the first word of the command line, hands it the remaining words and
 * returns its exit status unchanged. General help and the version are answered here, on the output
 * stream; a missing or unknown command gets the usage text on the error stream. The texts are not
 * derived from the dispatch, so a new command needs a branch, a usage entry and a line in the
 * help.
 */
#include "standin/cli/zrhost.h"

namespace zrhost {

namespace {

// Kept apart from the details below because usage errors print this part alone, while --help
// prints both, one after the other.
constexpr const char *USAGE =
    "usage: zrhost export SCENE... --to DIR [--project NAME] [--content DIR]\n"
    "                     [--install DIR] [--temp DIR] [--cancel] [--quiet]\n"
    "                     [--snapshot FILE.png] [--strict] [--json]\n"
    "                     [--compare-contents]\n"
    "                     [--deliver HOST[:PORT] [--login NAME] [--cacert FILE]]\n"
    "       zrhost gallery [--tabs N] [--rows R] [--columns C] [--pick INDEX]\n"
    "                      [--cancel] [--snapshot FILE.png]\n"
    "       zrhost verify SCENE [--content DIR]\n"
    "                     [--original SCENE [--original-content DIR]]\n"
    "                     [--strict] [--json]\n"
    "       zrhost list SCENE... [--content DIR] [--to DIR] [--project NAME]\n"
    "                   [--install DIR] [--temp DIR] [--json] [--strict]\n"
    "       zrhost deliver SCENE --to DIR --site HOST[:PORT] [--project NAME]\n"
    "                      [--content DIR] [--install DIR] [--temp DIR]\n"
    "                      [--login NAME] [--cacert FILE]\n"
    "       zrhost modules [MODULE...]\n"
    "       zrhost --help | --version\n";

constexpr const char *HELP_DETAILS =
    "\n"
    "The stand-in host: loads the modules and plays the user on their panels.\n"
    "\n"
    "  export   export a scene and everything it needs into a content folder\n"
    "  gallery  let the sample client pick a swatch from the gallery\n"
    "  verify   list what an exported scene names that is not in its content folder\n"
    "  list     show what an export of a scene would do, writing nothing\n"
    "  deliver  hand a finished export to a render site over HTTPS\n"
    "  modules  list each module's descriptor and servers\n"
    "\n"
    "Options take their value as \"--opt value\" or \"--opt=value\"; \"--\" ends the\n"
    "options. Results go to stdout, usage and run errors to stderr. Modules are\n"
    "found beside zrhost (or, installed, in its module folder) unless\n"
    "ZRHOST_MODULES names another folder. Run \"zrhost COMMAND --help\" for a\n"
    "command's options and exit status.\n";

} // namespace

int run(const std::vector<std::string> &arguments, Console console) {
    // This test has to come first, since front() on an empty vector is undefined.
    if (arguments.empty()) {
        console.err << USAGE;
        return EXIT_USAGE;
    }
    const std::string &command = arguments.front();
    // The command word is dropped here, so commands see only their own arguments. In "verify
    // --help" the first word is "verify", so the help request is left to that command.
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    // Words after --help are ignored: "--help verify" prints the general help.
    if (command == "-h" || command == "--help") {
        console.out << USAGE << HELP_DETAILS;
        return EXIT_SUCCEEDED;
    }
    if (command == "--version") {
        console.out << "zrhost " << ZR_VERSION << '\n';
        return EXIT_SUCCEEDED;
    }
    // Names are compared exactly, so "Modules" or a shortened "mod" is an unknown command.
    if (command == "modules")
        return runModules(rest, console);
    if (command == "export")
        return runExport(rest, console);
    if (command == "verify")
        return runVerify(rest, console);
    if (command == "list")
        return runList(rest, console);
    if (command == "gallery")
        return runGallery(rest, console);
    if (command == "deliver")
        return runDeliver(rest, console);
    console.err << "zrhost: unknown command " << command << '\n' << USAGE;
    return EXIT_USAGE;
}

} // namespace zrhost
