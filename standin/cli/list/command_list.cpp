// zrhost list SCENE [--content DIR] [--to DIR] [--project NAME] [--json]: what an export of
// the scene would do, from the exporter's own scan and destination rules, with nothing written
// to the export folder, the content folder or the profile. It refuses what the export refuses
// about where it writes. Exit 0 when every file was found, 1 when something is missing, the
// --to folder cannot be written or the export could not create its folders.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "exporter/core/export_job.h"
#include "exporter/core/log_labels.h"
#include "exporter/core/log_text.h"
#include "exporter/writer/scene_plugins.h"
#include "platform/platform.h"
#include "standin/cli/command_line.h"
#include "standin/cli/json_text.h"
#include "standin/cli/list/surface_users.h"
#include "standin/cli/plan/export_destination.h"
#include "standin/cli/plan/export_plan.h"
#include "standin/cli/plan/planned_file_records.h"
#include "standin/cli/scene_batch.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"
#include "standin/host/host.h"
#include "standin/scene/scene.h"

namespace zrhost {

namespace {

// Why no file can be made in the folder, in the system's words; none when one can.
std::optional<std::string> noFileReason(const std::string &folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::strerror(ENOTDIR);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return std::nullopt;
}

const CommandSpec COMMAND = {
    "list",
    "usage: zrhost list SCENE... [--content DIR] [--to DIR] [--project NAME]\n"
    "                   [--install DIR] [--temp DIR] [--json] [--strict]\n"
    "\n"
    "Shows what \"zrhost export\" would do with SCENE, writing nothing: every object,\n"
    "image, sequence frame and clip (surface images included) with its source, its\n"
    "destination and its status (located, not found, null object; renamed for a\n"
    "name clash or moved by the destination plan), and the plug-ins the scene uses.\n"
    "Several SCENEs are all read first, then listed in turn, each in the project\n"
    "named by its file's stem (so no --project); with --json, as one array of their\n"
    "documents. Two SCENEs whose stems are the same, or differ only in case, are\n"
    "refused.\n"
    "\n"
    "  --content DIR    the content folder SCENE names its files in, which must\n"
    "                   exist (default: the parent of SCENE's folder)\n"
    "  --to DIR         the export content folder (default: the one in the\n"
    "                   profile, else the temp folder)\n"
    "  --project NAME   the project name; its sub-folder holds the export's files\n"
    "  --install DIR    the host's Install folder, where the profile is read\n"
    "                   (default: the user's configuration folder)\n"
    "  --temp DIR       the host's Temp folder, where a copy of the scene is\n"
    "                   rewritten and removed (default: the system's temp folder)\n"
    "  --json           one JSON document instead of text\n"
    "  --strict         treat a likely mistake in SCENE as a malformed scene\n"
    "  -h, --help       show this help\n"
    "\n"
    "Exit status: 0 every file was found; 1 something is missing, the --to folder\n"
    "cannot be written, the export could not create its folders, or the scene copy\n"
    "could not be rewritten; 2 bad arguments (a --to the file requester cannot take\n"
    "or a --content that is no folder among them) or an unreadable scene.\n",
    {{"--content", true},
     {"--to", true},
     {"--project", true},
     {"--install", true},
     {"--temp", true},
     {"--json", false},
     {"--strict", false}},
};

// What list shows of one scene: its plan's files are made into records one at a time as they
// are shown, so that a long sequence is never held twice.
struct Listing {
    std::string scene;
    std::string exportedScene;
    const exporter::ExportJob &job;
    std::vector<std::pair<std::string, std::string>> plugins;     // name, description
    std::map<std::string, std::vector<std::string>> surfaceUsers; // image source: objects

    template <typename Visit> void forEachFile(exporter::FileKind kind, Visit visit) const {
        const exporter::FileSet &set =
            kind == exporter::FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            visit(listedFile(node, kind, job.paths));
        });
    }

    int countOf(exporter::FileKind kind, std::string_view fileKind, std::string_view status) const {
        int count = 0;
        forEachFile(kind, [&](const ListedFile &file) {
            count += (fileKind.empty() || file.kind == fileKind) &&
                             (status.empty() || file.status == status)
                         ? 1
                         : 0;
        });
        return count;
    }

    int missing() const {
        return countOf(exporter::FileKind::Object, "", "not found") +
               countOf(exporter::FileKind::Image, "", "not found");
    }
};

void printJson(const Listing &listing, std::ostream &out) {
    nlohmann::json plugins = nlohmann::json::array();
    for (const auto &[name, description] : listing.plugins) {
        plugins.push_back({{"name", name}, {"description", description}});
    }
    const nlohmann::json counts = {
        {"objects", listing.countOf(exporter::FileKind::Object, "object", "")},
        {"nullObjects", listing.countOf(exporter::FileKind::Object, "null object", "")},
        {"imagesAndFrames", listing.countOf(exporter::FileKind::Image, "", "")},
        {"missing", listing.missing()},
        {"plugins", static_cast<int>(listing.plugins.size())}};
    const nlohmann::json document = {{"format", JSON_FORMAT},
                                     {"scene", listing.scene},
                                     {"exportedScene", listing.exportedScene},
                                     {"counts", counts},
                                     {"plugins", plugins}};
    // The files as they are listed: a long sequence's records are never all held at once.
    const JsonElements objects = [&listing](const auto &put) {
        listing.forEachFile(exporter::FileKind::Object,
                            [&put](const ListedFile &file) { put(jsonOf(file)); });
    };
    const JsonElements images = [&listing](const auto &put) {
        listing.forEachFile(exporter::FileKind::Image, [&](const ListedFile &file) {
            nlohmann::json entry = jsonOf(file);
            const auto users = listing.surfaceUsers.find(file.source);
            entry["surfaceOf"] = users == listing.surfaceUsers.end()
                                     ? nlohmann::json::array()
                                     : nlohmann::json(users->second);
            put(entry);
        });
    };
    writeJsonDocument(document, out, {{"objects", objects}, {"images", images}});
}

void printFiles(std::string_view heading, const Listing &listing, exporter::FileKind kind,
                std::ostream &out) {
    out << heading << "\n\n";
    bool any = false;
    listing.forEachFile(kind, [&](const ListedFile &file) {
        any = true;
        out << exporter::ORIGINAL_FILE_LABEL << exporter::logText(file.source) << '\n';
        if (!file.destination.empty()) {
            out << exporter::RELOCATED_TO_LABEL << exporter::logText(file.destination) << '\n';
        }
        out << ' ' << file.kind << ", " << file.status;
        if (!file.renamed.empty()) {
            out << ", renamed (" << file.renamed << ')';
        }
        out << "\n\n";
    });
    if (!any) {
        out << "(none)\n\n";
    }
}

void printText(const Listing &listing, std::ostream &out) {
    out << exporter::SOURCE_SCENE_LABEL << exporter::logText(listing.scene) << '\n'
        << "Exported Scene File: " << exporter::logText(listing.exportedScene) << "\n\n";
    printFiles(exporter::OBJECT_FILES_HEADING, listing, exporter::FileKind::Object, out);
    printFiles(exporter::IMAGE_FILES_HEADING, listing, exporter::FileKind::Image, out);
    out << "Plug-ins:\n\n";
    for (const auto &[name, description] : listing.plugins) {
        out << exporter::logText(name) << ": " << exporter::logText(description) << '\n';
    }
    if (listing.plugins.empty()) {
        out << "(none)\n";
    }
}

// What an export of one scene would do, to out; the status of its listing.
int listScene(const std::string &scenePath, const std::string &content, const std::string &project,
              standin::Scene scene, const Arguments &arguments, Console console) {
    const auto install =
        arguments.value("--install") ? arguments.value("--install") : defaultInstallFolder();
    const std::string temp = arguments.value("--temp").value_or(defaultTempFolder());

    PlannedExport run;
    const PlanFolders folders{content, temp, install, arguments.value("--to"), project};
    // The scene stays for the listing: the objects naming each surface image.
    if (const auto problem = run.plan(scene, folders)) {
        return usageError(console, COMMAND.name, *problem);
    }
    exporter::ExportJob &job = run.job();
    standin::Host &host = run.host();
    // The export would write nothing at all.
    if (job.plan.folderLeadingOut) {
        console.err << "zrhost list: " << platform::toNativePath(*job.plan.folderLeadingOut)
                    << " leads out of the export folder\n";
        return EXIT_FAILED;
    }
    // An export into folders it cannot create writes none of the files the plan would show.
    if (const auto problem = destinationFolderProblem(job)) {
        console.err << "zrhost list: " << *problem << '\n';
        return EXIT_FAILED;
    }
    // A list killed while its copies of the scene stood in the temp folder left them there; they
    // go as an export's stale temporary files go.
    const std::string &tempDir = exporter::textOr(job.paths.tempDir);
    if (const auto names = platform::folderEntryNames(tempDir)) {
        platform::removeStaleTemporaryFiles(tempDir, *names);
    }
    if (!exporter::collectScenePlugins(host.hostLocal(), tempDir, job)) {
        console.err << "zrhost list: the scene's plug-ins cannot be listed: no copy of the scene "
                       "could be saved and read in "
                    << temp;
        if (const auto reason = noFileReason(temp)) {
            console.err << ": " << *reason;
        }
        console.err << '\n';
        return EXIT_FAILED;
    }

    Listing listing{
        scenePath, platform::toNativePath(job.plan.scenePath), job, {}, surfaceUsers(job, scene)};
    exporter::forEachInOrder(job.plugins.get(), [&listing](const exporter::PluginNode &node) {
        listing.plugins.emplace_back(node.name, node.description);
    });
    if (arguments.has("--json")) {
        printJson(listing, console.out);
    } else {
        printText(listing, console.out);
    }
    return listing.missing() > 0 ? EXIT_FAILED : EXIT_SUCCEEDED;
}

} // namespace

int runList(const std::vector<std::string> &words, Console console) {
    const CommandLine commandLine = readScenesCommandLine(words, COMMAND, {"--project"}, console);
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const Arguments &arguments = *commandLine.arguments;
    if (const auto destination = arguments.value("--to")) {
        if (destination->empty()) {
            return usageError(console, COMMAND.name, "--to needs a folder");
        }
        if (const auto problem = requesterPathProblem(standin::hostPathOf(*destination))) {
            return usageError(console, COMMAND.name, *problem);
        }
    }
    int status = EXIT_SUCCEEDED;
    std::optional<std::vector<SceneToRun>> read = readScenes(arguments, COMMAND, console, status);
    if (!read) {
        return status;
    }
    std::vector<SceneToRun> &scenes = *read;
    // What the export refuses before any work, list refuses alike: it shows that export's plan.
    if (const auto destination = arguments.value("--to")) {
        if (const auto reason = unwritableFolderReason(*destination)) {
            console.err << "zrhost list: cannot write " << *destination << ": " << *reason << '\n';
            return EXIT_FAILED;
        }
    }
    // Several listings in JSON are one array of them, so that the output stays one document.
    const bool array = arguments.has("--json") && scenes.size() > 1;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        if (i > 0) {
            console.out << (array ? "," : "") << '\n';
        } else if (array) {
            console.out << "[\n";
        }
        const int listed = listScene(arguments.positional[i], scenes[i].content, scenes[i].project,
                                     std::move(scenes[i].scene), arguments, console);
        if (listed == EXIT_USAGE) {
            return listed;
        }
        status = std::max(status, listed);
    }
    if (array) {
        console.out << "]\n";
    }
    return status;
}

} // namespace zrhost
