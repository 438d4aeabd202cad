/*
 * Turns the command line of a command that takes several scenes into loaded scenes, each with its
 * content folder and project name. The check of the command line comes first and refuses scenes
 * whose projects would share a folder; the reading step derives the names by the same stem rule
 * and relies on that check having been made. Both stop at the first problem and hand back an exit
 * status in place of a result.
 */
#include "standin/cli/scene_batch.h"

#include <filesystem>
#include <map>

#include "exporter/core/path_rules.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"

namespace zrhost {

CommandLine readScenesCommandLine(const std::vector<std::string> &words, const CommandSpec &command,
                                  const std::vector<std::string> &projectOptions, Console console) {
    CommandLine commandLine = readCommandLine(words, command, console);
    if (!commandLine.arguments) {
        return commandLine;
    }
    const std::vector<std::string> &scenes = commandLine.arguments->positional;
    if (scenes.empty()) {
        return {std::nullopt, usageError(console, command.name, "expects a SCENE")};
    }
    if (scenes.size() == 1) {
        return commandLine;
    }
    // Each option is asked for both ways, so that it counts whether it carries a value or is a
    // bare flag.
    for (const std::string &option : projectOptions) {
        if (commandLine.arguments->value(option) || commandLine.arguments->has(option)) {
            return {std::nullopt,
                    usageError(console, command.name,
                               option + " takes one SCENE; several go into projects named by "
                                        "their files")};
        }
    }
    // Keyed by the project's name as the host compares names, ignoring the case of A to Z: on
    // a file system that does too, projects "s" and "S" are one folder.
    std::map<std::string, std::string> byFolder;
    // For "a/s.x" and "b/S.x" the first adds the key "s" and the second finds it taken; the stems
    // "s" and "S" differ, so the message speaks of two projects in one folder. With "b/s.x" the
    // stems are equal and the message names one project.
    for (const std::string &scene : scenes) {
        const std::string project = projectOfScene(scene);
        // When the key is taken, emplace changes nothing and returns the existing entry, so
        // "earlier" is the scene that claimed the folder first.
        const auto [earlier, added] = byFolder.emplace(exporter::toLowerAscii(project), scene);
        if (added) {
            continue;
        }
        const std::string earlierProject = projectOfScene(earlier->second);
        const std::string problem = earlierProject == project
                                        ? " would both go into project " + project
                                        : " would go into projects " + earlierProject + " and " +
                                              project + ", one folder where case is not told apart";
        return {std::nullopt, usageError(console, command.name,
                                         "scenes " + earlier->second + " and " + scene + problem)};
    }
    return commandLine;
}

// Only the last extension goes: "shots/a.b.c" gives "a.b".
std::string projectOfScene(const std::string &scenePath) {
    return std::filesystem::path(scenePath).stem().string();
}

std::optional<std::vector<SceneToRun>>
readScenes(const Arguments &arguments, const CommandSpec &command, Console console, int &status) {
    std::vector<SceneToRun> scenes;
    for (const std::string &scenePath : arguments.positional) {
        // Worked out anew for each scene: without --content, scenes in different places can have
        // different content folders.
        const std::string content =
            contentFolder(arguments.value("--content"), standin::defaultContentFolder(scenePath));
        auto load = standin::loadSceneFile(scenePath, content);
        // status is written only on the paths that return nothing, so a caller may read it only
        // then.
        if (!load.scene) {
            status = usageError(console, command.name, load.error);
            return std::nullopt;
        }
        if (const auto warned = reportSceneWarnings(load, arguments, command, console)) {
            status = *warned;
            return std::nullopt;
        }
        // A single scene without --project gets an empty name here, not its stem.
        const std::string project = arguments.positional.size() == 1
                                        ? arguments.value("--project").value_or("")
                                        : projectOfScene(scenePath);
        // The scene is moved out of load, so this has to come after the warnings, which still read
        // load.
        scenes.push_back({content, project, std::move(*load.scene)});
    }
    return scenes;
}

} // namespace zrhost
