// zrhost modules [MODULE...]: each module's descriptor and servers. Without names, every
// module file (*.p) of the module folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "standin/cli/zrhost.h"
#include "standin/host.h"

namespace zrhost {

namespace {

// Opening the folder with an error code makes one that cannot be opened look like an empty one,
// with no exception thrown. runModules turns the empty list into its "no module files" error, so
// both cases end there.
std::vector<std::string> modulesInFolder() {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(standin::moduleFolder(), error)) {
        // The extension is compared exactly, so "X.P" is passed over, and so is a folder whose
        // name ends in ".p".
        if (entry.path().extension() == ".p" && entry.is_regular_file(error)) {
            paths.push_back(entry.path().string());
        }
    }
    // A directory is read in no specified order; sorting makes the output the same from run to
    // run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Pads to eight digits: 26 becomes "0x0000001A". That is ten characters and the terminating null
// for any 32-bit value, which fits the buffer.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

int runModules(const std::vector<std::string> &arguments, Console console) {
    std::vector<std::string> paths;
    for (const auto &argument : arguments) {
        if (argument.starts_with("--")) {
            console.err << "zrhost modules: unknown option " << argument << '\n';
            return EXIT_USAGE;
        }
        paths.push_back(argument.find('/') == std::string::npos ? standin::modulePath(argument)
                                                                : argument);
    }
    if (arguments.empty()) {
        paths = modulesInFolder();
        if (paths.empty()) {
            console.err << "zrhost modules: no module files in " << standin::moduleFolder() << '\n';
            return EXIT_USAGE;
        }
    }
    standin::Host host;
    int status = EXIT_SUCCEEDED;
    for (const auto &path : paths) {
        std::string error;
        const standin::LoadedModule *module = host.loadModule(path, &error);
        if (module == nullptr) {
            console.err << "zrhost: " << error << '\n';
            status = EXIT_USAGE;
            continue;
        }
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
