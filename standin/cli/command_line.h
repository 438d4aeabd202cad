// What every zrhost command does with its command line before it runs: help on -h/--help,
// usage errors reported the same way, the options a command takes in one table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/cli/arguments.h"
#include "standin/cli/zrhost.h"
#include "standin/scene/scene.h"

namespace zrhost {

struct CommandSpec {
    std::string name;                // "export"
    std::string help;                // the whole text of "zrhost NAME --help"
    std::vector<OptionSpec> options; // every option but -h/--help
};

struct CommandLine {
    std::optional<Arguments> arguments; // none when the command line is answered already
    int status = EXIT_SUCCEEDED;        // then: help shown (0) or a usage error (2)
};

// Reads the words after the command word: help goes to out, a bad command line to err. A
// --content or --original-content that is not an existing folder is a bad command line, so
// that the command stops before any work.
CommandLine readCommandLine(const std::vector<std::string> &words, const CommandSpec &command,
                            Console console);

// The same for a command that takes exactly one SCENE: any other count is a usage error.
CommandLine readSceneCommandLine(const std::vector<std::string> &words, const CommandSpec &command,
                                 Console console);

// The scene's likely mistakes to err, one line each. With --strict they make the scene
// malformed: the usage error's status (2); otherwise none, and the command goes on.
std::optional<int> reportSceneWarnings(const standin::SceneLoad &load, const Arguments &arguments,
                                       const CommandSpec &command, Console console);

// Whether --snapshot names what no picture may replace (standin::pictureNameProblem), said to
// err as the picture's own failure is said; checked before the command runs anything, so that
// no work is done for a picture that would not be written.
bool snapshotNameRefused(const Arguments &arguments, const CommandSpec &command, Console console);

// "zrhost NAME: PROBLEM" and where help is, to err; returns EXIT_USAGE.
int usageError(Console console, const std::string &command, const std::string &problem);

} // namespace zrhost
