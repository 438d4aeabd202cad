#include "standin/cli/scene_batch.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "exporter/core/path_rules.h"
#include "standin/cli/console/progress_line.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"

namespace zrhost {

namespace {

std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void printTotal(const std::vector<ExportSummary> &summaries, const std::string &exportFolder,
                std::ostream &out) {
    ExportSummary total;
    for (const ExportSummary &summary : summaries) {
        total.objectsWritten += summary.objectsWritten;
        total.imagesWritten += summary.imagesWritten;
        total.unchanged += summary.unchanged;
        total.nullObjects += summary.nullObjects;
        total.missing += summary.missing;
        total.errors += summary.errors;
        total.bytesWritten += summary.bytesWritten;
        total.seconds += summary.seconds;
    }
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", total.seconds);
    out << "Total of " << plural(static_cast<int>(summaries.size()), "scene", "scenes") << " to "
        << exportFolder << ": " << plural(total.objectsWritten, "object", "objects") << " and "
        << plural(total.imagesWritten, "image or frame", "images and frames") << " written ("
        << standin::byteCount(double(total.bytesWritten)) << "), " << total.unchanged
        << " unchanged, " << plural(total.nullObjects, "null object", "null objects") << ", "
        << total.missing << " missing, " << plural(total.errors, "error", "errors") << ", "
        << elapsed << '\n';
}

} // namespace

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
    for (const std::string &scene : scenes) {
        const std::string project = projectOfScene(scene);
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

std::string projectOfScene(const std::string &scenePath) {
    return std::filesystem::path(scenePath).stem().string();
}

std::optional<std::vector<SceneToRun>>
readScenes(const Arguments &arguments, const CommandSpec &command, Console console, int &status) {
    std::vector<SceneToRun> scenes;
    for (const std::string &scenePath : arguments.positional) {
        const std::string content =
            contentFolder(arguments.value("--content"), standin::defaultContentFolder(scenePath));
        auto load = standin::loadSceneFile(scenePath, content);
        if (!load.scene) {
            status = usageError(console, command.name, load.error);
            return std::nullopt;
        }
        if (const auto warned = reportSceneWarnings(load, arguments, command, console)) {
            status = *warned;
            return std::nullopt;
        }
        const std::string project = arguments.positional.size() == 1
                                        ? arguments.value("--project").value_or("")
                                        : projectOfScene(scenePath);
        scenes.push_back({content, project, std::move(*load.scene)});
    }
    return scenes;
}

int exportEachScene(const std::vector<std::string> &scenePaths,
                    const std::function<SceneOutcome(std::size_t, int)> &exportScene,
                    const std::string &exportFolder, bool json, std::ostream &out) {
    std::vector<ExportSummary> summaries;
    int written = 0;
    int status = EXIT_SUCCEEDED;
    for (std::size_t i = 0; i < scenePaths.size(); ++i) {
        if (!json) {
            out << "Scene " << i + 1 << " of " << scenePaths.size() << ": " << scenePaths[i]
                << '\n';
        }
        const SceneOutcome outcome = exportScene(i, written);
        if (outcome.status == EXIT_CANCELLED || outcome.status == EXIT_USAGE) {
            return outcome.status;
        }
        if (outcome.status != EXIT_SUCCEEDED) {
            status = EXIT_FAILED;
        }
        if (outcome.summary) {
            written += outcome.summary->objectsWritten + outcome.summary->imagesWritten;
            summaries.push_back(*outcome.summary);
        }
    }
    if (!json) {
        printTotal(summaries, exportFolder, out);
    }
    return status;
}

} // namespace zrhost
