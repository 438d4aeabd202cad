// zrhost verify SCENE [--content DIR] [--original SCENE [--original-content DIR]]: is every
// file the scene names inside the content folder? With --original: are the scene's lines the
// original's as the export rewrites them, and does it, loaded from the content folder, load the
// same bytes as the original scene loads from its own? Exit 0 when so, 1 when something is
// missing, different or outside the content folder.
#include <filesystem>

#include "standin/cli/command_line.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/verify/verify_json.h"
#include "standin/cli/zrhost.h"
#include "standin/scene/scene.h"
#include "standin/verify/verify.h"

namespace zrhost {

namespace {

// The flag beside an option is true when it takes a value. The usage text repeats the list by
// hand, so a new option has to go into both.
const CommandSpec COMMAND = {
    "verify",
    "usage: zrhost verify SCENE [--content DIR]\n"
    "                     [--original SCENE [--original-content DIR]]\n"
    "                     [--strict] [--json]\n"
    "\n"
    "Loads SCENE as the host would and lists every object, image (every frame of a\n"
    "sequence) and surface reference that does not resolve to an existing file\n"
    "inside the content folder, links followed. With --original, lines SCENE up\n"
    "with the original scene: every line must be what the export writes for the\n"
    "original's, and what each pair of lines loads is compared byte by byte.\n"
    "\n"
    "  --content DIR            the content folder (default: the export folder for\n"
    "                           a scene in the scenes folder of an export, else the\n"
    "                           parent of SCENE's folder)\n"
    "  --original SCENE         the scene that was exported\n"
    "  --original-content DIR   its content folder (default: the parent of its\n"
    "                           folder)\n"
    "  --strict                 treat a likely mistake in SCENE as a malformed\n"
    "                           scene\n"
    "  --json                   one JSON document instead of text\n"
    "  -h, --help               show this help\n"
    "\n"
    "Exit status: 0 every reference resolves (and the lines and the bytes they load\n"
    "are the original's); 1 some do not (a reference missing in both among them),\n"
    "or differ; 2 bad arguments (a --content or an --original-content that is no\n"
    "folder among them) or an unreadable scene.\n",
    {{"--content", true},
     {"--original", true},
     {"--original-content", true},
     {"--strict", false},
     {"--json", false}},
};

// An exported scene lies in scenes/ or scenes/PROJECT/ of the export folder, beside the
// logs/ the export wrote; everything it names is inside that folder.
std::string defaultContentFolder(const std::string &scenePath) {
    namespace fs = std::filesystem;
    // The calls that take this error code report failure through it instead of throwing, so a path
    // that cannot be examined falls through to the general default.
    std::error_code error;
    // Made absolute first, because a bare file name has no parent folder to look at. The
    // normalising works on the text alone and follows no links.
    const fs::path sceneFolder = fs::absolute(scenePath, error).lexically_normal().parent_path();
    // For /e/scenes/p/s.x the first folder, /e/scenes/p, is not named "scenes"; its parent
    // /e/scenes is, and if /e/logs is a folder the result is /e. A scene directly in /e/scenes
    // matches on the first turn.
    for (const fs::path &folder : {sceneFolder, sceneFolder.parent_path()}) {
        // The name alone is not enough: a folder called "scenes" with no "logs" beside it is
        // treated like any other.
        if (folder.filename() == "scenes" &&
            fs::is_directory(folder.parent_path() / "logs", error)) {
            return folder.parent_path().string();
        }
    }
    return standin::defaultContentFolder(scenePath);
}

// Text and JSON end with the same status, which is success only when the list of problems is
// empty.
int listUnresolvedReferences(const standin::Scene &scene, const std::string &scenePath,
                             const std::string &content, const Arguments &arguments,
                             Console console) {
    const auto problems = standin::findUnresolved(scene, content);
    // The JSON branch returns before any text is printed, so that the output stays one document.
    if (arguments.has("--json")) {
        printUnresolvedJson(scenePath, content, problems, console.out);
        return problems.empty() ? EXIT_SUCCEEDED : EXIT_FAILED;
    }
    for (const auto &problem : problems) {
        console.out << standin::lineOf(problem) << '\n';
    }
    // The summary is printed even when nothing was found, as "0 references do not resolve"; only a
    // count of 1 takes the singular.
    console.out << scenePath << ": " << problems.size()
                << (problems.size() == 1 ? " reference does" : " references do")
                << " not resolve inside " << content << '\n';
    return problems.empty() ? EXIT_SUCCEEDED : EXIT_FAILED;
}

int compareWithOriginal(const standin::Scene &scene, const std::string &scenePath,
                        const std::string &content, const Arguments &arguments, Console console) {
    // Dereferenced without a test: the caller comes here only when --original has a value.
    const std::string originalPath = *arguments.value("--original");
    const std::string originalContent = contentFolder(arguments.value("--original-content"),
                                                      standin::defaultContentFolder(originalPath));
    // The original does not go through reportSceneWarnings as SCENE does, so --strict has no
    // effect on it; only a failure to load ends the command here.
    const auto original = standin::loadSceneFile(originalPath, originalContent);
    if (!original.scene) {
        return usageError(console, COMMAND.name, original.error);
    }
    // Each scene is passed with its own content folder, since the same reference may lead to
    // different files in the two. The qualified name selects the library's comparison, not this
    // function of the same name.
    const auto comparison =
        standin::compareWithOriginal(scene, content, *original.scene, originalContent);
    if (arguments.has("--json")) {
        printComparisonJson(scenePath, originalPath, comparison, console.out);
        return comparison.passed() ? EXIT_SUCCEEDED : EXIT_FAILED;
    }
    for (const auto &line : comparison.lines) {
        console.out << line << '\n';
    }
    console.out << standin::summaryOf(comparison) << '\n';
    return comparison.passed() ? EXIT_SUCCEEDED : EXIT_FAILED;
}

} // namespace

// The steps run from cheap to costly and each needs the one before: the arguments are checked,
// SCENE is loaded, its likely mistakes are reported, and only then is it compared or listed. Any
// of them can end the command with its own status.
int runVerify(const std::vector<std::string> &words, Console console) {
    const CommandLine commandLine = readSceneCommandLine(words, COMMAND, console);
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const Arguments &arguments = *commandLine.arguments;
    // Only the comparison reads --original-content, so without this test it would be ignored
    // silently.
    if (arguments.value("--original-content") && !arguments.value("--original")) {
        return usageError(console, COMMAND.name, "--original-content needs --original");
    }
    // front() needs at least one positional argument; this relies on readSceneCommandLine to have
    // refused a command line without a SCENE.
    const std::string &scenePath = arguments.positional.front();
    // The unqualified name is the function above, which recognises an export folder. The
    // original's default comes from the standin function instead, as it is not expected to lie in
    // an export.
    const std::string content =
        contentFolder(arguments.value("--content"), defaultContentFolder(scenePath));
    const auto load = standin::loadSceneFile(scenePath, content);
    if (!load.scene) {
        return usageError(console, COMMAND.name, load.error);
    }
    // A value here is the status to end with; without one the run goes on, even if likely mistakes
    // were reported.
    if (const auto status = reportSceneWarnings(load, arguments, COMMAND, console)) {
        return *status;
    }
    if (arguments.value("--original")) {
        return compareWithOriginal(*load.scene, scenePath, content, arguments, console);
    }
    return listUnresolvedReferences(*load.scene, scenePath, content, arguments, console);
}

} // namespace zrhost
