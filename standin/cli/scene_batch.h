// Several scenes in one run of a scene command: each goes into the project named by its file's
// stem, and every scene is read before any is run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/cli/command_line.h"
#include "standin/scene/scene.h"

namespace zrhost {

// The same as readSceneCommandLine, for a command that takes one SCENE or more. With several,
// options that name one scene's output (projectOptions) are usage errors, and so are two scenes
// whose stems are the same but for the case of A to Z, whose projects would be one folder (on
// many file systems, for a case apart).
CommandLine readScenesCommandLine(const std::vector<std::string> &words, const CommandSpec &command,
                                  const std::vector<std::string> &projectOptions, Console console);

// The project a scene goes into when it is one of several: its file's stem.
std::string projectOfScene(const std::string &scenePath);

// One scene of the command line, read and checked.
struct SceneToRun {
    std::string content; // native; the scene's content folder
    std::string project; // --project for one scene, else the scene's stem
    standin::Scene scene;
};

// Reads and checks every SCENE of the command line before any is run, so that a malformed one
// leaves everything as it was: each scene in its content folder, its likely mistakes reported
// (--strict makes them an error). The scenes, or the exit status the command ends with.
std::optional<std::vector<SceneToRun>>
readScenes(const Arguments &arguments, const CommandSpec &command, Console console, int &status);

} // namespace zrhost
