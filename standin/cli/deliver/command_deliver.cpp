// zrhost deliver SCENE --to DIR --site HOST[:PORT] ...: hands a finished export to a render
// site through the exporter's own delivery sequence, over HTTPS and WebDAV. The package is
// planned by the exporter's own dry run (as list plans it), refused unless it is complete, and
// delivered with the credentials of the netrc or the environment, never of the command line or
// the profile.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exporter/core/builtin_settings.h"
#include "exporter/core/export_job.h"
#include "exporter/delivery/delivery.h"
#include "exporter/logs/result_logs.h"
#include "platform/platform.h"
#include "standin/cli/command_line.h"
#include "standin/cli/deliver/delivery_login.h"
#include "standin/cli/deliver/delivery_run.h"
#include "standin/cli/deliver/package_check.h"
#include "standin/cli/plan/export_destination.h"
#include "standin/cli/plan/export_plan.h"
#include "standin/cli/scene_batch.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"
#include "standin/delivery/netrc.h"
#include "standin/delivery/site_address.h"
#include "standin/scene/scene.h"

namespace zrhost {

namespace {

// The name is also the prefix of the command's error lines and the command of its DeliveryRequest.
// In the option table, true marks an option that takes the word after it; here that is so for each
// one, so deliver has no plain switches.
const CommandSpec COMMAND = {
    "deliver",
    "usage: zrhost deliver SCENE --to DIR --site HOST[:PORT] [--project NAME]\n"
    "                      [--content DIR] [--install DIR] [--temp DIR]\n"
    "                      [--login NAME] [--cacert FILE]\n"
    "\n"
    "Hands the export of SCENE in DIR to the render site HOST over HTTPS: logs in,\n"
    "writes the job files (joblog, joblog.html) and uploads the export's images,\n"
    "objects, scene and logs into a new job, through the exporter's own delivery\n"
    "sequence. Give the arguments of the export that made the package (--to,\n"
    "--project, --content, --install, --temp as export takes them): an export that\n"
    "is not complete (a reference that does not resolve inside DIR, or a file the\n"
    "export plans that mod_hist.log does not list) is refused. The site stores\n"
    "each content once, by its SHA-256 and size: a file it holds already is not\n"
    "sent again.\n"
    "\n"
    "  --to DIR         the export content folder (required)\n"
    "  --site HOST      the render site, HOST or HOST:PORT (required)\n"
    "  --project NAME   the project name the export was made with\n"
    "  --content DIR    the scene's content folder, which must exist\n"
    "                   (default: the parent of SCENE's folder)\n"
    "  --install DIR    the host's Install folder, where exporter.cfg is kept\n"
    "                   (default: $XDG_CONFIG_HOME/zrhost, else ~/.config/zrhost)\n"
    "  --temp DIR       the host's Temp folder (default: the system's temp folder)\n"
    "  --login NAME     the login at the site (default: the profile's, else the\n"
    "                   one ~/.netrc gives for HOST)\n"
    "  --cacert FILE    trust the site's certificate when FILE's authority signed\n"
    "                   it; certificates are always verified\n"
    "  -h, --help       show this help\n"
    "\n"
    "The password is read from ~/.netrc (machine HOST login NAME password ...),\n"
    "which must be private to its owner, or from the environment variable\n"
    "ZRHOST_DELIVERY_PASSWORD; never from the command line or exporter.cfg.\n"
    "\n"
    "Exit status: 0 delivered; 1 the delivery reported a failure, the package is\n"
    "not complete, or no login or password is known; 2 bad arguments (a --content\n"
    "that is no folder, a --cacert that is no file among them) or an unreadable\n"
    "scene.\n",
    {{"--to", true},
     {"--site", true},
     {"--project", true},
     {"--content", true},
     {"--install", true},
     {"--temp", true},
     {"--login", true},
     {"--cacert", true}},
};

// Binds this command's name to the shared reporter and passes on its status, so that a check in
// runDeliver can report and leave in one return.
int usageError(Console console, const std::string &problem) {
    return zrhost::usageError(console, COMMAND.name, problem);
}

} // namespace

// Works from the cheapest check to the dearest: the words, the options, the scene file, the plan,
// the package on disk. The site is contacted only through deliverPlanned at the very end, so each
// earlier return leaves it untouched.
int runDeliver(const std::vector<std::string> &words, Console console) {
    const CommandLine commandLine = readSceneCommandLine(words, COMMAND, console);
    // Without arguments there is nothing to run, and the status the reader settled on is the
    // command's own.
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const Arguments &arguments = *commandLine.arguments;
    const auto destination = arguments.value("--to");
    // An empty value, as --to "" gives, counts as no folder at all, since later steps build paths
    // from it.
    if (!destination || destination->empty()) {
        return usageError(console, "--to DIR is required");
    }
    // The rule is checked on the host form of the path, while messages and the request keep the
    // folder as the user typed it.
    if (const auto problem = requesterPathProblem(standin::hostPathOf(*destination))) {
        return usageError(console, *problem);
    }
    const auto site = arguments.value("--site");
    if (!site) {
        return usageError(console, "--site HOST[:PORT] is required");
    }
    const auto caCertificate = arguments.value("--cacert");
    if (const auto problem = deliveryArgumentsProblem("--site", *site, caCertificate)) {
        return usageError(console, *problem);
    }
    // readScenes sets this when it gives no scenes back; it is returned in that case alone, so the
    // initial success is not what a failed read ends with.
    int status = EXIT_SUCCEEDED;
    std::optional<std::vector<SceneToRun>> read = readScenes(arguments, COMMAND, console, status);
    if (!read) {
        return status;
    }
    // deliver takes one SCENE, so the first element is the whole batch, and positional.front()
    // below names the same scene.
    SceneToRun &scene = read->front();

    // login and caCertificate stay optional here: an absent login sends the choice on to the
    // profile and the netrc, which an empty string would blur.
    DeliveryRequest request;
    request.command = COMMAND.name;
    request.scenePath = arguments.positional.front();
    request.exportFolder = *destination;
    request.site = *site;
    request.login = arguments.value("--login");
    request.caCertificate = caCertificate;
    // May still hold nothing when no default folder can be found; the plan is handed the optional
    // as it is.
    const auto install =
        arguments.value("--install") ? arguments.value("--install") : defaultInstallFolder();
    const std::string temp = arguments.value("--temp").value_or(defaultTempFolder());

    // Owns the job and the host that the rest of the function and deliverPlanned use by reference,
    // so it has to live until the delivery has returned.
    PlannedExport plan;
    // Only the scene itself is moved away; content and project of the same SceneToRun are still
    // read for the folders. The folders must be those of the export, or the plan names other
    // destinations than the log lists and the check below finds gaps.
    if (const auto problem = plan.plan(
            std::move(scene.scene), {scene.content, temp, install, destination, scene.project})) {
        return usageError(console, *problem);
    }
    exporter::ExportJob &job = plan.job();
    // Has to come before packageGaps, which opens the log at modHistLogPath, and before
    // deliverPlanned, which uploads the four log and job file paths.
    exporter::setResultLogPaths(job);
    const std::vector<std::string> gaps =
        packageGaps(job, platform::toNativePath(standin::hostPathOf(*destination)));
    // Every gap is told, not just the first, so that the user can mend the export in one go. The
    // status is that of a failed delivery, not of bad arguments.
    if (!gaps.empty()) {
        console.err << "zrhost deliver: " << *destination << " holds no complete export of "
                    << request.scenePath << "; nothing was delivered:\n";
        for (const std::string &gap : gaps) {
            console.err << "  " << gap << '\n';
        }
        return EXIT_FAILED;
    }
    return deliverPlanned(plan, request, console);
}

} // namespace zrhost
