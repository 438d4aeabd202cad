// zrhost modules [MODULE...]: each module's descriptor and servers. Without names, every
// module file (*.p) of the module folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "standin/cli/command_line.h"
#include "standin/cli/zrhost.h"
#include "standin/host/host.h"

namespace zrhost {

namespace {

const CommandSpec COMMAND = {
    "modules",
    "usage: zrhost modules [MODULE...]\n"
    "\n"
    "Loads each MODULE (a file name in the module folder, or a path) and lists its\n"
    "descriptor and servers; without MODULE, every *.p file of the module folder.\n"
    "\n"
    "  -h, --help   show this help\n"
    "\n"
    "Exit status: 0 every module loaded; 2 bad arguments, no module found, or a\n"
    "module that cannot be loaded.\n",
    {},
};

// Sorted because directory iteration has no defined order. A folder that cannot be opened gives an
// empty list rather than an exception, and runModules then reports it like a folder without
// modules.
std::vector<std::string> modulesInFolder() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(standin::moduleFolder(), error)) {
        if (entry.path().extension() == ".p" && entry.is_regular_file(error)) {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Eight digits padded with zeros: 255 gives "0x000000FF", ten characters and a terminator, which
// fit the buffer.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

int runModules(const std::vector<std::string> &words, Console console) {
    const CommandLine commandLine = readCommandLine(words, COMMAND, console);
    // Without arguments the run ends here, with the status readCommandLine settled on.
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const std::vector<std::string> &arguments = commandLine.arguments->positional;
    std::vector<std::string> paths;
    for (const auto &argument : arguments) {
        // Only a word without a slash goes through modulePath: "shader.p" does, while "./shader.p"
        // is used as typed.
        paths.push_back(argument.find('/') == std::string::npos ? standin::modulePath(argument)
                                                                : argument);
    }
    if (arguments.empty()) {
        paths = modulesInFolder();
        if (paths.empty()) {
            return usageError(console, COMMAND.name,
                              "no module files in " + standin::moduleFolder());
        }
    }
    // All modules of a run are loaded into this one host, declared outside the loop so that it
    // lasts until the last one is listed.
    standin::Host host;
    int status = EXIT_SUCCEEDED;
    for (const auto &path : paths) {
        std::string error;
        const standin::LoadedModule *module = host.loadModule(path, &error);
        // A module that fails does not stop the others, and the status it sets stays, since
        // nothing later resets it. With three modules and the second failing, two are listed and
        // the command ends with EXIT_USAGE.
        if (module == nullptr) {
            console.err << "zrhost modules: " << error << '\n';
            status = EXIT_USAGE;
            continue;
        }
        // The startup result is only printed; it has no effect on the exit status.
        const ModuleDescriptor &descriptor = module->descriptor();
        console.out << module->fileName() << " (" << module->path() << ")\n"
                    << "  syncMagic " << hex(descriptor.syncMagic) << ", moduleVersion "
                    << descriptor.moduleVersion << ", platformCode " << hex(descriptor.platformCode)
                    << ", startup " << module->startupResult() << '\n';
        for (const auto &server : module->servers()) {
            console.out << "  server \"" << server.className << "\" \"" << server.serverName
                        << "\"\n";
        }
    }
    return status;
}

} // namespace zrhost
