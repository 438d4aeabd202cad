#include "standin/cli/command_line.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "standin/toolkit/picture.h"

namespace zrhost {

namespace {

// The options that name a folder the command reads the scene's files from. One that is not
// there would be taken for an empty folder: every file missing, and an export would still
// rewrite the scene to name them.
constexpr std::array<std::string_view, 2> CONTENT_OPTIONS{"--content", "--original-content"};

// Why the option's folder cannot be read from, in the system's words; none when it can.
std::optional<std::string> contentFolderProblem(const std::string &option,
                                                const std::string &folder) {
    if (folder.empty()) {
        return option + " needs a folder";
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return option + " " + folder + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return option + " " + folder + ": " + std::strerror(ENOTDIR);
    }
    return std::nullopt;
}

} // namespace

CommandLine readCommandLine(const std::vector<std::string> &words, const CommandSpec &command,
                            Console console) {
    ParsedArguments parsed = parseArguments(words, command.options);
    if (!parsed.arguments) {
        return {std::nullopt, usageError(console, command.name, parsed.error)};
    }
    if (parsed.arguments->help) {
        console.out << command.help;
        return {std::nullopt, EXIT_SUCCEEDED};
    }
    for (const std::string_view option : CONTENT_OPTIONS) {
        const auto folder = parsed.arguments->value(std::string(option));
        if (!folder) {
            continue;
        }
        if (const auto problem = contentFolderProblem(std::string(option), *folder)) {
            return {std::nullopt, usageError(console, command.name, *problem)};
        }
    }
    return {std::move(parsed.arguments), EXIT_SUCCEEDED};
}

CommandLine readSceneCommandLine(const std::vector<std::string> &words, const CommandSpec &command,
                                 Console console) {
    CommandLine commandLine = readCommandLine(words, command, console);
    // After help or a parse error there are no arguments to count, so that result passes through
    // with its status unchanged.
    if (commandLine.arguments && commandLine.arguments->positional.size() != 1) {
        return {std::nullopt, usageError(console, command.name, "expects exactly one SCENE")};
    }
    return commandLine;
}

std::optional<int> reportSceneWarnings(const standin::SceneLoad &load, const Arguments &arguments,
                                       const CommandSpec &command, Console console) {
    const bool strict = arguments.has("--strict");
    for (const std::string &warning : load.warnings) {
        console.err << "zrhost " << command.name << (strict ? ": error: " : ": warning: ")
                    << warning << '\n';
    }
    if (!strict || load.warnings.empty()) {
        return std::nullopt;
    }
    return usageError(console, command.name, "--strict: the scene has likely mistakes");
}

bool snapshotNameRefused(const Arguments &arguments, const CommandSpec &command, Console console) {
    const auto snapshot = arguments.value("--snapshot");
    if (!snapshot) {
        return false;
    }
    const std::string problem = standin::pictureNameProblem(*snapshot);
    if (problem.empty()) {
        return false;
    }
    console.err << "zrhost " << command.name << ": no snapshot written to " << *snapshot << ": "
                << problem << '\n';
    return true;
}

int usageError(Console console, const std::string &command, const std::string &problem) {
    console.err << "zrhost " << command << ": " << problem << "\nRun \"zrhost " << command
                << " --help\" for usage.\n";
    return EXIT_USAGE;
}

} // namespace zrhost
