// zrhost export SCENE... --to DIR ...: runs the exporter on each scene and plays the user on its
// panel: choose the export content folder, type the project name, confirm (or cancel); with
// --snapshot, writes the panel as the user last saw it to a PNG file.
#include <chrono>

#include <sys/stat.h>

#include "exporter/core/export_job.h"
#include "exporter/core/exporter_title.h"
#include "exporter/driver/driver.h"
#include "exporter/panel/export_panel.h"
#include "exporter/panel/panel_choices.h"
#include "platform/platform.h"
#include "standin/cli/command_line.h"
#include "standin/cli/console/host_console.h"
#include "standin/cli/deliver/delivery_run.h"
#include "standin/cli/export/export_json.h"
#include "standin/cli/export/export_problems.h"
#include "standin/cli/export/export_report.h"
#include "standin/cli/export/export_summary.h"
#include "standin/cli/export/exported_package.h"
#include "standin/cli/export/interruption.h"
#include "standin/cli/export/scene_exports.h"
#include "standin/cli/plan/export_destination.h"
#include "standin/cli/plan/export_plan.h"
#include "standin/cli/scene_batch.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"
#include "standin/host/host.h"
#include "standin/toolkit/font.h"
#include "standin/toolkit/toolkit.h"

namespace zrhost {

namespace {

using exporter::EXPORT_PANEL_TITLE;

// In the table at the end, true marks an option that takes the word after it and false a plain
// switch, read with has(). An option missing from the table is unknown to the command line reader,
// whatever the usage text says.
const CommandSpec COMMAND = {
    "export",
    "usage: zrhost export SCENE... --to DIR [--project NAME] [--content DIR]\n"
    "                     [--install DIR] [--temp DIR] [--cancel] [--quiet]\n"
    "                     [--snapshot FILE.png] [--strict] [--json]\n"
    "                     [--compare-contents]\n"
    "                     [--deliver HOST[:PORT] [--login NAME] [--cacert FILE]]\n"
    "\n"
    "Runs exporter.p on SCENE and plays the user on its panel: chooses the export\n"
    "content folder, types the project name and confirms. Several SCENEs are all\n"
    "read first, then exported in turn, each into the project named by its file's\n"
    "stem (so no --project or --snapshot), each with its summary and then a total\n"
    "(with --json, one array of their documents); a cancel stops the rest. Two\n"
    "SCENEs whose stems are the same, or differ only in case, are refused.\n"
    "\n"
    "  --to DIR             the export content folder (required)\n"
    "  --project NAME       the project name; its sub-folder holds the export's\n"
    "                       files\n"
    "  --content DIR        the scene's content folder, which must exist\n"
    "                       (default: the parent of SCENE's folder)\n"
    "  --install DIR        the host's Install folder, where exporter.cfg is kept\n"
    "                       (default: $XDG_CONFIG_HOME/zrhost, else\n"
    "                       ~/.config/zrhost)\n"
    "  --temp DIR           the host's Temp folder (default: the system's temp\n"
    "                       folder)\n"
    "  --cancel             cancel the panel instead of confirming it\n"
    "  --quiet              print only errors and the summary\n"
    "  --snapshot FILE.png  write the panel as the user last saw it to a PNG file\n"
    "  --strict             treat a likely mistake in SCENE as a malformed scene\n"
    "  --json               print the summary as one JSON document, without\n"
    "                       progress\n"
    "  --deliver HOST       then hand each export that completed to the render\n"
    "                       site HOST[:PORT] over HTTPS, as \"zrhost deliver\" does,\n"
    "                       with the files the run reported it wrote\n"
    "  --login NAME         the login at the site, for --deliver\n"
    "  --cacert FILE        trust the site's certificate when FILE's authority\n"
    "                       signed it, for --deliver\n"
    "  --compare-contents   compare every file with its destination by content,\n"
    "                       whatever the record of the earlier export says\n"
    "  -h, --help           show this help\n"
    "\n"
    "Progress goes to stdout, a line per file written (a bar on a terminal), a\n"
    "missing file marked \"(missing)\", a renamed one shown with its new name and\n"
    "one not written with the system's reason; a summary of what the run reported\n"
    "follows every export: files and bytes written, files left unchanged, missing,\n"
    "errors, the time taken, the scene file written and, when there are errors,\n"
    "err_info.log. Error notices go to stderr, and at the end of the run a line for\n"
    "each missing file and failed write with its reason (the first 20).\n"
    "\n"
    "Exit status: 0 the export completed; 1 it showed an error (see err_info.log),\n"
    "or the --to folder cannot be written; 2 bad arguments (a --content that is no\n"
    "folder among them), an unreadable scene or a module that cannot be loaded;\n"
    "3 cancelled; 130 interrupted by Ctrl-C (SIGINT), 143 by SIGTERM: the files\n"
    "written so far are whole, the rest not written. Results that cannot reach\n"
    "stdout end the command with 1. A snapshot that cannot be written makes a\n"
    "completed export end with 1; a --snapshot name that holds anything but a\n"
    "regular file (a link, a device, a FIFO, a socket, a folder) is left as it is,\n"
    "and the command ends with 1 before any work. With --deliver, 1 also when an\n"
    "export did not complete (nothing is delivered) or its delivery failed.\n",
    {
        {"--to", true},
        {"--project", true},
        {"--content", true},
        {"--install", true},
        {"--temp", true},
        {"--cancel", false},
        {"--quiet", false},
        {"--snapshot", true},
        {"--strict", false},
        {"--json", false},
        {"--deliver", true},
        {"--login", true},
        {"--cacert", true},
        {"--compare-contents", false},
    },
};

// Passes on the shared reporter's status, which exportScene also uses for a module that cannot be
// loaded or lacks its server.
int usageError(Console console, const std::string &problem) {
    return zrhost::usageError(console, COMMAND.name, problem);
}

// The run's outcome as an exit status, from how the run said it ended; a run that said nothing
// (its preparation failed) showed why.
int outcome(const ExportReport &report) {
    // A run that told no outcome is counted as a failed panel and so falls to the default. Any
    // outcome without a case of its own ends as a failure too, including one added later.
    switch (report.endOutcome().value_or(ZR_REPORT_PANEL_FAILED)) {
    case ZR_REPORT_COMPLETED: return EXIT_SUCCEEDED;
    case ZR_REPORT_CANCELLED: return EXIT_CANCELLED;
    default: return EXIT_FAILED;
    }
}

// The export's logs that an earlier run may have left, named before the run by the panel's own
// folder rule, so that an interrupted run can look at them without allocating.
struct EarlierLogs {
    // Both names are complete before the run starts; present() only hands their characters to
    // lstat.
    std::string modHistLog; // native
    std::string errInfoLog;

    // Fills a throwaway job with the two choices the folder rule needs and takes the logs folder
    // it derives. An empty project is passed as an empty Text, not as a text of no characters, so
    // that the rule sees it as not given.
    EarlierLogs(const std::string &exportFolder, const std::string &project) {
        auto job = std::make_unique<exporter::ExportJob>();
        job->choices.exportDirEdit = standin::hostPathOf(exportFolder);
        job->choices.projectNameEdit = project.empty() ? exporter::Text() : exporter::Text(project);
        exporter::deriveDestinationFolders(*job);
        const std::string logs = platform::toNativePath(exporter::textOr(job->paths.logsDestDir));
        modHistLog = logs + "/mod_hist.log";
        errInfoLog = logs + "/err_info.log";
    }

    // Whether either is there now: one look at each name.
    bool present() const {
        struct stat status {};
        // lstat looks at the name itself, so a link counts as present even when what it points to
        // is gone.
        return ::lstat(modHistLog.c_str(), &status) == 0 ||
               ::lstat(errInfoLog.c_str(), &status) == 0;
    }
};

// How the run's outcome is shown: the final error notice sends the user to err_info.log only
// when the run wrote one.
std::string errorNoticeText(const standin::Message &message, const ExportReport &report) {
    std::string text = message.line1;
    // Both conditions are needed: the text must be the failed run's notice, and the run must have
    // told its end, since only then is it settled whether err_info.log was written.
    const bool finalNotice = report.ended() && message.line1 == exporter::FAILED_RUN_NOTICE;
    if (finalNotice && !report.errInfoLog()) {
        return text + " (no err_info.log was written)";
    }
    // The two lines of a notice are joined on one console line, as "LINE1 / LINE2".
    if (message.line2) {
        text += " / " + *message.line2;
    }
    return text;
}

// Why the delivery options cannot be taken as given, or nothing.
std::optional<std::string> exportDeliveryProblem(const Arguments &arguments) {
    const auto site = arguments.value("--deliver");
    if (!site) {
        // Without --deliver these two would have no effect, so they are refused rather than passed
        // over in silence.
        for (const char *option : {"--login", "--cacert"}) {
            if (arguments.value(option)) {
                return std::string(option) + " goes with --deliver";
            }
        }
        return std::nullopt;
    }
    // The delivery prints its own progress and a closing line on stdout, which would break the
    // single document --json promises.
    if (arguments.has("--json")) {
        return "--deliver does not go with --json, whose stdout is one document";
    }
    return deliveryArgumentsProblem("--deliver", *site, arguments.value("--cacert"));
}

// One scene's run: the module on its panel, then what the run reported.
// writtenEarlier: the files earlier scenes of the run wrote, for the count an interruption
// tells.
// jsonArray, for one of several scenes with --json: what goes before its document in the array
// ("[" or ","), which it sets for the next.
// package, for --deliver, is told what the run reports.
SceneOutcome exportScene(SceneToRun &sceneToExport, int writtenEarlier, const Arguments &arguments,
                         Console console, std::string *jsonArray = nullptr,
                         ExportedPackage *package = nullptr) {
    // Read without a check, because runExport has already refused a missing or empty --to.
    const std::string destination = *arguments.value("--to");
    const std::string destinationHostPath = standin::hostPathOf(destination);
    const auto snapshot = arguments.value("--snapshot");
    const std::string &content = sceneToExport.content;
    // Worked out the same way again in exportAndDeliver; the two must agree, or the delivery is
    // planned with another profile than the export ran with.
    const auto install =
        arguments.value("--install") ? arguments.value("--install") : defaultInstallFolder();
    const std::string temp = arguments.value("--temp").value_or(defaultTempFolder());
    const bool json = arguments.has("--json");
    // --json implies quiet, since progress lines on stdout would stand inside the document.
    const bool quiet = arguments.has("--quiet") || json;
    // Only the JSON document lists every file.
    ExportReport report(json);
    // A delivery takes the files the run reports.
    std::optional<ReportTee> reportAndPackage;
    if (package != nullptr) {
        // The tee passes each report on to both, so the summary and the package are built from the
        // same run.
        reportAndPackage.emplace(report, *package);
    }
    // Made before the run so that the interruption check has its paths at hand.
    const EarlierLogs earlierLogs(destination, sceneToExport.project);

    // Declared before the host, which uses its services, so that it is destroyed after it.
    standin::Toolkit toolkit;
    standin::Host host;
    host.recordCalls(false);
    host.setPanelServices(toolkit.services());
    // The cast gives both branches of the choice one pointer type. Whichever listener is chosen
    // was declared before the host and outlives it.
    host.setReportListener(
        reportAndPackage ? static_cast<standin::ReportListener *>(&*reportAndPackage) : &report);
    host.compareContents(arguments.has("--compare-contents"));
    // The report outlives the host, so the reason for a failed save has to be asked for while this
    // function still runs, as the printing below does.
    report.explainSceneSaves([&host] { return host.sceneSaveError(); });
    HostConsole::Settings settings;
    // Quiet takes away the progress output alone; errors keep their stream below.
    settings.out = quiet ? nullptr : &console.out;
    settings.errors = &console.err;
    settings.terminal = console.terminal;
    settings.columns = console.columns;
    settings.progress = !quiet;
    settings.bytesWritten = [&report] { return report.bytesWritten(); };
    settings.progressNote = progressNote;
    // Captures the report by reference because the wording depends on what the run has told by the
    // time the notice appears.
    settings.errorText = [&report](const standin::Message &message) {
        return errorNoticeText(message, report);
    };
    // What the run has told so far; the logs in the folder are an earlier run's until it tells
    // it wrote its own.
    const auto interrupted = [&report, &earlierLogs, writtenEarlier] {
        // The count spans the whole batch: with 12 files from earlier scenes and 3 from this one,
        // an interruption tells 15. Logs are called an earlier run's only while this run has not
        // told of its own.
        return InterruptedRun{writtenEarlier + report.written(),
                              !report.wroteLogs() && earlierLogs.present()};
    };
    // Called between entries, so a signal takes effect after one file is finished and before the
    // next is begun, which keeps the written files whole.
    settings.betweenEntries = [&] {
        endIfInterrupted(interrupted, host.sceneSaves(), console.out, console.terminal);
    };
    // Attached before the module is loaded and the panel shown, so that notices from either can
    // reach the console.
    const HostConsole hostConsole(host, std::move(settings));
    // From here sceneToExport.scene is moved from and must not be read; exportAndDeliver takes its
    // copy beforehand. The content folder and the project are still used.
    host.setScene(std::move(sceneToExport.scene));
    host.setDirectory(ZR_DIRECTORY_CONTENT, standin::hostPathOf(content));
    host.setDirectory(ZR_DIRECTORY_TEMP, standin::hostPathOf(temp));
    // An absent folder is set as absent, not as an empty path.
    host.setDirectory(ZR_DIRECTORY_INSTALL,
                      install ? std::optional(standin::hostPathOf(*install)) : std::nullopt);

    std::string error;
    // A module that cannot be loaded ends like bad arguments. There is no summary, so the scene
    // adds nothing to a total.
    if (host.loadModule(standin::modulePath("exporter.p"), &error) == nullptr) {
        return {usageError(console, error), std::nullopt};
    }
    // Queued before the panel runs, because the scripted press on the change path button opens the
    // request this answers. The host is activated in one call, and nothing can be answered from
    // here once it has begun.
    host.queueFileRequest(standin::FileRequestAnswer::choose(destinationHostPath));
    // The steps are played in order: the folder is chosen first, then the project name typed, and
    // last the panel confirmed or cancelled. --cancel changes only the last step, so the panel has
    // seen the same input either way.
    toolkit.script(EXPORT_PANEL_TITLE,
                   {standin::UserAction::press(exporter::CHANGE_PATH_LABEL),
                    standin::UserAction::type(exporter::PROJECT_NAME_LABEL, sceneToExport.project),
                    arguments.has("--cancel") ? standin::UserAction::cancel()
                                              : standin::UserAction::confirm()});
    // Started after the module is loaded, so the time told covers the run alone. The clock is
    // steady, so a change of the system time does not alter it.
    const auto started = std::chrono::steady_clock::now();
    // The whole export happens inside this call. False means that the module has no such server,
    // not that the export failed; a failure is read from the report.
    if (!host.activate(ZR_CLASS_GENERIC, exporter::EXPORTER_SERVER_NAME, host.hostLocal())) {
        return {usageError(console, "exporter.p has no server \"" ZR_CLASS_GENERIC "\" \"" +
                                        std::string(exporter::EXPORTER_SERVER_NAME) + "\""),
                std::nullopt};
    }
    // Catches a signal that came after the last check between entries, before the run is told as
    // finished.
    endIfInterrupted(interrupted, host.sceneSaves(), console.out, console.terminal);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    int status = outcome(report);
    // The panel as it stood when the user confirmed or cancelled it.
    if (snapshot) {
        const standin::PanelState *panel = toolkit.findPanel(EXPORT_PANEL_TITLE);
        // An empty text means the picture was written; anything else is the reason it was not,
        // with a panel that was never found as the first case.
        const std::string unwritten = panel == nullptr
                                          ? "the panel was never shown"
                                          : toolkit.writeShownPng(panel->id, *snapshot);
        if (!unwritten.empty()) {
            console.err << "zrhost export: no snapshot written to " << *snapshot << ": "
                        << unwritten << '\n';
            // Only a completed export is turned into a failure. A cancelled or failed one keeps
            // its status, which says more than the missing picture does.
            status = status == EXIT_SUCCEEDED ? EXIT_FAILED : status;
        }
    }
    // Comes after the snapshot, so a cancelled panel is still pictured. With --json the word goes
    // to stderr, and the array text is left as it was, so no stray bracket or comma reaches
    // stdout.
    if (status == EXIT_CANCELLED) {
        (json ? console.err : console.out) << "Cancelled\n";
        return {status, std::nullopt};
    }
    // Also returned to the caller, which needs it for the total over several scenes.
    const ExportSummary summary = summaryOf(report, elapsed.count());
    printProblems(report, console.err);
    // Told on stderr because it explains a slower run and does not change the outcome.
    if (report.recordNotUsed()) {
        console.err << "zrhost: record of the earlier export not used, every file compared: "
                    << *report.recordNotUsed() << '\n';
    }
    printContentHint(report, content, console.err);
    if (json) {
        // Null for a single scene, whose document stands bare. In a batch the opening bracket goes
        // out with the first document and a comma before each later one, so scenes that print none
        // leave no gap.
        if (jsonArray != nullptr) {
            console.out << *jsonArray;
            *jsonArray = ",\n";
        }
        printExportJson({destination, report, elapsed.count()}, console.out);
    } else {
        printSummary(summary, destination, console.out);
    }
    return {status, summary};
}

// export --deliver: the scene exported, then, once its run is over and its panel gone, the
// package the run reported delivered when the run completed. The status the scene ends with.
SceneOutcome exportAndDeliver(SceneToRun &sceneToExport, int writtenEarlier,
                              const Arguments &arguments, Console console) {
    // The run takes the scene; the delivery plans it again.
    standin::Scene scene = sceneToExport.scene;
    // Filled while the scene runs, through the tee in exportScene, and read only after that run
    // has completed.
    ExportedPackage package;
    // The null is the JSON array, which is not needed because --json is refused together with
    // --deliver.
    SceneOutcome outcome =
        exportScene(sceneToExport, writtenEarlier, arguments, console, nullptr, &package);
    // Only a failed export gets this line; a cancel or a usage error has already told the user why
    // the scene stopped.
    if (outcome.status == EXIT_FAILED) {
        console.err << "zrhost export: nothing was delivered: the export did not complete\n";
    }
    if (outcome.status != EXIT_SUCCEEDED) {
        return outcome;
    }
    DeliveryRequest request;
    request.command = COMMAND.name;
    // Taken from the copy, since the original was moved into the host. It must be read before that
    // copy is moved on below.
    request.scenePath = platform::toNativePath(scene.filename);
    request.exportFolder = *arguments.value("--to");
    request.site = *arguments.value("--deliver");
    request.login = arguments.value("--login");
    request.caCertificate = arguments.value("--cacert");
    // --quiet hides the delivery's monitor as it hid the export's.
    request.progress = !arguments.has("--quiet");
    // The same folders and project as the run had, so that the second plan leads to the same
    // destinations as the files just written.
    const PlanFolders folders{
        sceneToExport.content, arguments.value("--temp").value_or(defaultTempFolder()),
        arguments.value("--install") ? arguments.value("--install") : defaultInstallFolder(),
        request.exportFolder, sceneToExport.project};
    // The delivery's status replaces the export's, but the summary stays, so files that were
    // exported still count in the total when their delivery fails.
    outcome.status = deliverExportedPackage(package, std::move(scene), folders, request, console);
    return outcome;
}

} // namespace

// Everything that can be refused is refused before the first scene runs: arguments first, then all
// scenes read, then the folder and the snapshot name tried. A batch therefore does not stop
// halfway over a mistake known at the start.
int runExport(const std::vector<std::string> &words, Console console) {
    // The two options listed are those that fit one scene only: several scenes cannot share a
    // project name or a picture file.
    const CommandLine commandLine =
        readScenesCommandLine(words, COMMAND, {"--project", "--snapshot"}, console);
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const Arguments &arguments = *commandLine.arguments;
    const auto destination = arguments.value("--to");
    if (!destination || destination->empty()) {
        return usageError(console, "--to DIR is required");
    }
    const std::string destinationHostPath = standin::hostPathOf(*destination);
    if (const auto problem = requesterPathProblem(destinationHostPath)) {
        return usageError(console, *problem);
    }
    // Checked before the scenes are read, so a mistyped site or certificate does not cost a whole
    // export first.
    if (const auto problem = exportDeliveryProblem(arguments)) {
        return usageError(console, *problem);
    }
    const auto snapshot = arguments.value("--snapshot");
    // The problem is looked up in either case but counts only with --snapshot; an export without a
    // picture needs no font.
    if (const std::string problem = standin::text::panelFontProblem();
        snapshot && !problem.empty()) {
        return usageError(console, "cannot draw the panel for --snapshot: " + problem);
    }
    int status = EXIT_SUCCEEDED;
    // All scenes are held in memory at once; a malformed third scene is found before the first has
    // written anything.
    std::optional<std::vector<SceneToRun>> read = readScenes(arguments, COMMAND, console, status);
    if (!read) {
        return status;
    }
    std::vector<SceneToRun> &scenes = *read;
    // A folder that cannot be written is a failure of the run, with its status, not a bad
    // argument.
    if (const auto reason = unwritableFolderReason(*destination)) {
        console.err << "zrhost export: cannot write " << *destination << ": " << *reason << '\n';
        return EXIT_FAILED;
    }
    // Also before any work, so that a name that cannot be used does not surface after a long
    // export.
    if (snapshotNameRefused(arguments, COMMAND, console)) {
        return EXIT_FAILED;
    }
    // From here a signal ends the run where the module steps, with what it wrote.
    const InterruptionCatcher catcher;
    const bool deliver = arguments.value("--deliver").has_value();
    // One scene ends with its own status and prints its document without an array or a total.
    if (scenes.size() == 1) {
        return (deliver ? exportAndDeliver(scenes.front(), 0, arguments, console)
                        : exportScene(scenes.front(), 0, arguments, console))
            .status;
    }
    // Several documents are one array, so that stdout stays one document.
    const bool json = arguments.has("--json");
    std::string jsonArray = "[\n";
    // The index runs over the positional arguments and is used for scenes as well, so both must
    // keep the same order and length. writtenEarlier is passed down for the count an interruption
    // tells.
    const int exported = exportEachScene(
        arguments.positional,
        [&](std::size_t i, int writtenEarlier) {
            // No array text is passed on this path, since a delivery and --json exclude each
            // other.
            if (deliver) {
                return exportAndDeliver(scenes[i], writtenEarlier, arguments, console);
            }
            return exportScene(scenes[i], writtenEarlier, arguments, console,
                               json ? &jsonArray : nullptr);
        },
        *destination, json, console.out);
    if (json) {
        // An unchanged opening text means that no scene printed a document and the bracket is
        // still unprinted, so the empty array is written whole. After two documents stdout holds
        // "[", the first, ",", the second, and this adds the "]".
        console.out << (jsonArray == "[\n" ? "[]\n" : "]\n");
    }
    return exported;
}

} // namespace zrhost
