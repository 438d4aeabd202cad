// zrhost export SCENE... --to DIR ...: runs the exporter on each scene and plays the user on its
// panel: choose the export content folder, type the project name, confirm (or cancel); with
// --snapshot, writes the panel as the user last saw it to a PNG file.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "exporter/core/exporter_title.h"
#include "exporter/panel/export_panel.h"
#include "standin/cli/command_line.h"
#include "standin/cli/export_destination.h"
#include "standin/cli/export_json.h"
#include "standin/cli/export_plan.h"
#include "standin/cli/export_problems.h"
#include "standin/cli/export_summary.h"
#include "standin/cli/interruption.h"
#include "standin/cli/planned_file_records.h"
#include "standin/cli/progress_notes.h"
#include "standin/cli/scene_batch.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"
#include "standin/host.h"
#include "standin/toolkit/font.h"
#include "standin/toolkit/toolkit.h"

namespace zrhost {

namespace {

using exporter::EXPORT_PANEL_TITLE;

// The help text and the option list below it are kept in step by hand. The flag beside each name
// tells whether a value follows it.
const CommandSpec COMMAND = {
    "export",
    "usage: zrhost export SCENE... --to DIR [--project NAME] [--content DIR]\n"
    "                     [--install DIR] [--temp DIR] [--cancel] [--quiet]\n"
    "                     [--snapshot FILE.png] [--strict] [--json]\n"
    "\n"
    "Runs exporter.p on SCENE and plays the user on its panel: chooses the export\n"
    "content folder, types the project name and confirms. Several SCENEs are all\n"
    "read first, then exported in turn, each into the project named by its file's\n"
    "stem (so no --project, --snapshot or --json), each with its summary and then a\n"
    "total; a cancel stops the rest. Two SCENEs whose stems are the same, or differ\n"
    "only in case, are refused.\n"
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
    "  -h, --help           show this help\n"
    "\n"
    "Progress goes to stdout, a line per file written (a bar on a terminal), a\n"
    "missing file marked \"(missing)\" and a renamed one shown with its new name; a\n"
    "summary of what the run did follows every export: files written and left\n"
    "unchanged, missing, errors, the time taken, the scene file written and, when\n"
    "there are errors, err_info.log. Error notices go to stderr, and at the end of\n"
    "the run a line for each missing file and failed write (the first 20).\n"
    "\n"
    "Exit status: 0 the export completed; 1 it showed an error (see err_info.log),\n"
    "or the --to folder cannot be written; 2 bad arguments (a --content that is no\n"
    "folder among them), an unreadable scene or a module that cannot be loaded;\n"
    "3 cancelled; 130 interrupted by Ctrl-C (SIGINT), 143 by SIGTERM: the files\n"
    "written so far are whole, the rest not written. A snapshot that cannot be\n"
    "written makes a completed export end with 1; a --snapshot name that holds\n"
    "anything but a regular file (a link, a device, a FIFO, a socket, a folder) is\n"
    "left as it is, and the command ends with 1 before any work.\n",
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
    },
};

// The bytes of every regular file under folder (none when it does not exist yet).
std::uint64_t bytesUnder(const std::string &folder) {
    std::uint64_t bytes = 0;
    std::error_code error;
    // The error_code overloads keep the walk from throwing: a folder that cannot be opened gives
    // 0, and a step that fails ends the walk with the bytes counted so far. An entry whose type
    // cannot be read is passed over, because increment sets error anew before the loop tests it.
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) {
            bytes += it->file_size(error);
        }
    }
    return bytes;
}

int usageError(Console console, const std::string &problem) {
    return zrhost::usageError(console, COMMAND.name, problem);
}

// The run's outcome as an exit status: the final notice decides; no notice after a panel
// that was not confirmed is a cancel.
int outcome(const standin::Host &host, const standin::Toolkit &toolkit) {
    const auto &messages = host.messages();
    // The whole message is compared, kind and text, so a completion worded in any other way would
    // end as EXIT_FAILED.
    const bool complete = std::any_of(messages.begin(), messages.end(), [](const auto &m) {
        return m == standin::Message::info("Processing Complete");
    });
    const bool error = std::any_of(messages.begin(), messages.end(), [](const auto &m) {
        return m.kind == standin::Message::Kind::Error;
    });
    // Tested before complete: a run that showed an error and still reached "Processing Complete"
    // has failed.
    if (error) {
        return EXIT_FAILED;
    }
    if (complete) {
        return EXIT_SUCCEEDED;
    }
    // A cancel needs a panel that was there and was not confirmed. Without a panel, or with a
    // confirmed one that brought neither message, the run counts as failed.
    const standin::PanelState *panel = toolkit.findPanel(EXPORT_PANEL_TITLE);
    if (panel != nullptr && panel->lastConfirmed == false) {
        return EXIT_CANCELLED;
    }
    return EXIT_FAILED;
}

// One scene's run: the module on its panel, then what the run did.
// writtenEarlier: the files earlier scenes of the run wrote, for the count an interruption
// tells.
SceneOutcome exportScene(SceneToRun &sceneToExport, int writtenEarlier, const Arguments &arguments,
                         Console console) {
    // runExport has already refused a missing or empty --to, so there is a value to dereference.
    const std::string destination = *arguments.value("--to");
    const std::string destinationHostPath = standin::hostPathOf(destination);
    const auto snapshot = arguments.value("--snapshot");
    const std::string &content = sceneToExport.content;
    // Stays empty when neither the option nor defaultInstallFolder gives a folder; the plan and
    // the host are then both told that there is none.
    const auto install =
        arguments.value("--install") ? arguments.value("--install") : defaultInstallFolder();
    const std::string temp = arguments.value("--temp").value_or(defaultTempFolder());
    // What the run will write, planned as the exporter plans it, so that the summary can tell
    // what this run did from what earlier runs left.
    const bool json = arguments.has("--json");
    // The JSON document goes to stdout, so --json silences the progress that would otherwise mix
    // with it.
    const bool quiet = arguments.has("--quiet") || json;
    // These are used during and after the run, while the plan and its looks end with the block
    // below. When planning fails they stay empty: an interruption then counts only the earlier
    // scenes' files, and the summary is given nothing but the time.
    std::optional<ExportWatch> watch;
    PlannedFiles planned;
    std::optional<ProgressNotes> notes;
    ListedFiles plannedRecords;
    {
        PlannedExport plan;
        // The plan looks at every destination already: what it saw is the state before the run.
        DestinationLooks looks;
        // A true result means that planning failed, hence the negation. The failure is not
        // reported here and the exporter is run all the same. This must come before the scene is
        // moved into the host.
        if (!plan.plan(sceneToExport.scene,
                       {content, temp, install, destination, sceneToExport.project},
                       [&looks](const exporter::FileNode &node, exporter::FileKind kind,
                                const std::optional<platform::NamedFile> &present) {
                           looks.record(node, kind, present);
                       })) {
            watch.emplace(plan.job(), looks);
            planned = plannedFiles(plan.job(), sceneToExport.scene);
            // Only the JSON record lists every file.
            if (json) {
                plannedRecords.add(plan.job());
            }
            // On a terminal the bar shows the progress instead.
            if (!quiet && !console.terminal) {
                notes.emplace(console.out, plan.job());
            }
        }
    }

    // Declared before the host, and so destroyed after it: the toolkit outlives the host that was
    // given its services.
    standin::Toolkit toolkit;
    standin::Host host;
    host.recordCalls(false);
    host.setPanelServices(toolkit.services());
    standin::Host::ConsoleSettings settings;
    // Quiet gives no stream at all, a plain stdout goes through the notes when there is a plan,
    // and the rest is written directly. Errors keep their stream even when quiet. The pointer into
    // notes stays good because notes is declared before the host and is not filled again.
    settings.out = quiet ? nullptr : notes ? &notes->stream() : &console.out;
    settings.errors = &console.err;
    settings.terminal = console.terminal;
    settings.columns = console.columns;
    settings.progress = !quiet;
    // The bar and the JSON record count what this run adds to the export folder, which may hold
    // earlier exports. Counting looks at every file there, so it is done only for them.
    const bool bar = console.terminal && !quiet;
    const std::uint64_t bytesBefore = bar || json ? bytesUnder(destination) : 0;
    if (bar) {
        // The numbers are unsigned, so a folder that shrinks must not be subtracted. With 1000
        // bytes before, a 500-byte file replaced by one of 300 leaves 800: the answer is 0, not a
        // huge number.
        settings.bytesWritten = [folder = destination, before = bytesBefore] {
            const std::uint64_t now = bytesUnder(folder);
            return now > before ? now - before : 0;
        };
    }
    // Worked out when it is called, so it counts the files written up to that moment: after 12
    // files from earlier scenes and 3 from this one it tells 15. watch is captured by reference
    // for this, and writtenEarlier, which does not change, by value.
    const auto interrupted = [&watch, writtenEarlier] {
        return watch ? InterruptedRun{writtenEarlier + watch->writtenSoFar(),
                                      watch->holdsEarlierLogs()}
                     : InterruptedRun{writtenEarlier, false};
    };
    // Gives a signal its chance to end the run while the module is still working. The lambda
    // refers to locals of this function, so the host must not call it after exportScene returns.
    settings.betweenEntries = [&] {
        endIfInterrupted(interrupted, host.sceneSaves(), console.out, console.terminal);
    };
    host.setConsole(std::move(settings));
    // The scene is spent here, so whatever reads it, the plan and plannedFiles among them, has to
    // come earlier, and a SceneToRun can be exported only once. Its content and project are still
    // used below.
    host.setScene(std::move(sceneToExport.scene));
    host.setDirectory(ZR_DIRECTORY_CONTENT, standin::hostPathOf(content));
    host.setDirectory(ZR_DIRECTORY_TEMP, standin::hostPathOf(temp));
    host.setDirectory(ZR_DIRECTORY_INSTALL,
                      install ? std::optional(standin::hostPathOf(*install)) : std::nullopt);

    std::string error;
    // The summary is left out of the result, since nothing was exported; the help text lists this
    // case with the bad arguments.
    if (host.loadModule(standin::modulePath("exporter.p"), &error) == nullptr) {
        return {usageError(console, error), std::nullopt};
    }
    // The answers must be in place before activate, because the panel is shown and answered within
    // that call. Pressing the change-path button makes the exporter ask for a folder, which the
    // queued answer supplies; then the name is typed, and the last action confirms or cancels.
    host.queueFileRequest(standin::FileRequestAnswer::choose(destinationHostPath));
    toolkit.script(EXPORT_PANEL_TITLE,
                   {standin::UserAction::press(exporter::CHANGE_PATH_LABEL),
                    standin::UserAction::type(exporter::PROJECT_NAME_LABEL, sceneToExport.project),
                    arguments.has("--cancel") ? standin::UserAction::cancel()
                                              : standin::UserAction::confirm()});
    // Started after planning and loading the module, so the time told is that of the export
    // itself.
    const auto started = std::chrono::steady_clock::now();
    // False means only that the server was not found. How the export went is read afterwards from
    // the host's messages, by outcome.
    if (!host.activate(ZR_CLASS_GENERIC, exporter::EXPORTER_SERVER_NAME, host.hostLocal())) {
        return {usageError(console, "exporter.p has no server \"" ZR_CLASS_GENERIC "\" \"" +
                                        std::string(exporter::EXPORTER_SERVER_NAME) + "\""),
                std::nullopt};
    }
    // Catches a signal that came after the last betweenEntries call; without this the run would be
    // summed up as if nobody had interrupted it.
    endIfInterrupted(interrupted, host.sceneSaves(), console.out, console.terminal);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    int status = outcome(host, toolkit);
    // The panel as it stood when the user confirmed or cancelled it.
    if (snapshot) {
        // Comes before the return for a cancel, so a cancelled panel gets its picture too. An
        // empty string from writeShownPng means that the file was written.
        const standin::PanelState *panel = toolkit.findPanel(EXPORT_PANEL_TITLE);
        const std::string unwritten = panel == nullptr
                                          ? "the panel was never shown"
                                          : toolkit.writeShownPng(panel->id, *snapshot);
        if (!unwritten.empty()) {
            console.err << "zrhost export: no snapshot written to " << *snapshot << ": "
                        << unwritten << '\n';
            // Only a success is lowered: a cancelled or failed run keeps the status that tells
            // more.
            status = status == EXIT_SUCCEEDED ? EXIT_FAILED : status;
        }
    }
    // A cancelled run has no summary and lists no problems. With --json the word goes to stderr,
    // so that stdout does not hold something that is not JSON.
    if (status == EXIT_CANCELLED) {
        (json ? console.err : console.out) << "Cancelled\n";
        return {status, std::nullopt};
    }
    ExportSummary summary;
    // A failed export gets this far too, and its summary is printed and returned like that of a
    // completed one.
    if (watch) {
        summary = watch->summarize(elapsed.count());
    } else {
        summary.seconds = elapsed.count();
    }
    // The missing files come from the plan, the failed writes from the error log, which is read
    // only when the summary names one. Both go to stderr and so stay out of the JSON document.
    printProblems(planned.missing,
                  summary.errInfoPath ? failedWrites(*summary.errInfoPath)
                                      : std::vector<std::string>(),
                  console.err);
    printContentHint(planned, content, console.err);
    if (json) {
        // A second walk of the folder, set against bytesBefore, which was counted for --json as
        // well. A folder that has shrunk gives 0 here too.
        const std::uint64_t bytesAfter = bytesUnder(destination);
        printExportJson({destination, std::move(plannedRecords), summary,
                         bytesAfter > bytesBefore ? bytesAfter - bytesBefore : 0},
                        console.out);
    } else {
        printSummary(summary, destination, console.out);
    }
    return {status, summary};
}

} // namespace

int runExport(const std::vector<std::string> &words, Console console) {
    // The options listed here are the ones refused when there are several scenes: each of them
    // fits a single project, picture or document.
    const CommandLine commandLine =
        readScenesCommandLine(words, COMMAND, {"--project", "--snapshot", "--json"}, console);
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const Arguments &arguments = *commandLine.arguments;
    const auto destination = arguments.value("--to");
    // An empty value, as in "--to=", is refused like a missing one.
    if (!destination || destination->empty()) {
        return usageError(console, "--to DIR is required");
    }
    // The host's form of the path is the one checked, because that is what exportScene queues as
    // the answer to the folder request.
    const std::string destinationHostPath = standin::hostPathOf(*destination);
    if (const auto problem = requesterPathProblem(destinationHostPath)) {
        return usageError(console, *problem);
    }
    const auto snapshot = arguments.value("--snapshot");
    // Asked before any scene is read: a font that cannot be used would otherwise show only once
    // the export was done. Without --snapshot the problem does not matter and is ignored.
    if (const std::string problem = standin::text::panelFontProblem();
        snapshot && !problem.empty()) {
        return usageError(console, "cannot draw the panel for --snapshot: " + problem);
    }
    int status = EXIT_SUCCEEDED;
    // All scenes are read before the first is exported, so an unreadable third scene stops the run
    // while nothing has been written for the first two. status is then what readScenes set.
    std::optional<std::vector<SceneToRun>> read = readScenes(arguments, COMMAND, console, status);
    if (!read) {
        return status;
    }
    std::vector<SceneToRun> &scenes = *read;
    // Asked after the scenes are read, so when a scene is unreadable and the folder unwritable as
    // well, the scene's status is the one returned.
    if (const auto reason = unwritableFolderReason(*destination)) {
        console.err << "zrhost export: cannot write " << *destination << ": " << *reason << '\n';
        return EXIT_FAILED;
    }
    if (snapshotNameRefused(arguments, COMMAND, console)) {
        return EXIT_FAILED;
    }
    // From here a signal ends the run where the module steps, with what it wrote.
    const InterruptionCatcher catcher;
    // A lone scene has no earlier files to count and gets no total; its own status is the
    // command's.
    if (scenes.size() == 1) {
        return exportScene(scenes.front(), 0, arguments, console).status;
    }
    // The index picks the scene, and writtenEarlier carries the count of files from one scene to
    // the next. The lambda refers to scenes and arguments in this frame, which last until
    // exportEachScene returns.
    return exportEachScene(
        arguments.positional,
        [&](std::size_t i, int writtenEarlier) {
            return exportScene(scenes[i], writtenEarlier, arguments, console);
        },
        *destination, console.out);
}

} // namespace zrhost
