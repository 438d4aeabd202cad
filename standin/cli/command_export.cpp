// zrhost export SCENE --to DIR ...: runs the exporter on the scene and plays the user on its
// panel: choose the export content folder, type the project name, confirm (or cancel); with
// --snapshot, writes the panel as the user last saw it to a PNG file.
#include <algorithm>

#include "standin/cli/arguments.h"
#include "standin/cli/user_folders.h"
#include "standin/cli/zrhost.h"
#include "standin/host.h"
#include "standin/toolkit/font.h"
#include "standin/toolkit/toolkit.h"

namespace zrhost {

namespace {

constexpr const char *EXPORT_PANEL_TITLE = "Zerith Scene Export - v1.2";
constexpr const char *CHANGE_BUTTON_LABEL = "Change Export Content Path";
constexpr const char *kProjectField = "Project Name (leave blank for none)";

const std::vector<OptionSpec> kOptions = {
    {"--to", true},   {"--project", true}, {"--content", true},  {"--install", true},
    {"--temp", true}, {"--cancel", false}, {"--snapshot", true},
};

int usageError(Console console, const std::string &problem) {
    console.err << "zrhost export: " << problem << '\n';
    return EXIT_USAGE;
}

// The run's outcome as an exit status: the final notice decides; no notice after a panel
// that was not confirmed is a cancel.
int outcome(const standin::Host &host, const standin::Toolkit &toolkit) {
    const auto &messages = host.messages();
    const bool complete = std::any_of(messages.begin(), messages.end(), [](const auto &m) {
        return m == standin::Message::info("Processing Complete");
    });
    const bool error = std::any_of(messages.begin(), messages.end(), [](const auto &m) {
        return m.kind == standin::Message::Kind::Error;
    });
    if (error) {
        return EXIT_FAILED;
    }
    if (complete) {
        return EXIT_SUCCEEDED;
    }
    const standin::PanelState *panel = toolkit.findPanel(EXPORT_PANEL_TITLE);
    if (panel != nullptr && panel->lastConfirmed == false) {
        return EXIT_CANCELLED;
    }
    return EXIT_FAILED;
}

} // namespace

int runExport(const std::vector<std::string> &words, Console console) {
    const auto parsed = parseArguments(words, kOptions);
    if (!parsed.arguments) {
        return usageError(console, parsed.error);
    }
    const Arguments &arguments = *parsed.arguments;
    if (arguments.positional.size() != 1) {
        return usageError(console, "expects exactly one SCENE");
    }
    const auto destination = arguments.value("--to");
    if (!destination || destination->empty()) {
        return usageError(console, "--to DIR is required");
    }
    const std::string destinationHostPath = standin::hostPathOf(*destination);
    if (destinationHostPath.size() >= ZR_REQUEST_BUFFER_LENGTH) {
        return usageError(console, "--to is longer than the host's file requester takes (" +
                                       std::to_string(ZR_REQUEST_BUFFER_LENGTH - 1) +
                                       " characters as a host path)");
    }
    const auto snapshot = arguments.value("--snapshot");
    if (const std::string problem = standin::text::panelFontProblem();
        snapshot && !problem.empty()) {
        return usageError(console, "cannot draw the panel for --snapshot: " + problem);
    }
    const std::string &scenePath = arguments.positional.front();
    const std::string content =
        arguments.value("--content").value_or(standin::defaultContentFolder(scenePath));
    auto load = standin::loadSceneFile(scenePath, content);
    if (!load.scene) {
        return usageError(console, load.error);
    }
    const auto install =
        arguments.value("--install") ? arguments.value("--install") : defaultInstallFolder();
    const std::string temp = arguments.value("--temp").value_or(defaultTempFolder());

    standin::Toolkit toolkit;
    standin::Host host;
    host.setPanelServices(toolkit.services());
    host.setConsole(&console.out, console.terminal);
    host.setScene(std::move(*load.scene));
    host.setDirectory("Content", standin::hostPathOf(content));
    host.setDirectory("Temp", standin::hostPathOf(temp));
    host.setDirectory("Install",
                      install ? std::optional(standin::hostPathOf(*install)) : std::nullopt);

    std::string error;
    if (host.loadModule(standin::modulePath("exporter.p"), &error) == nullptr) {
        return usageError(console, error);
    }
    host.queueFileRequest(standin::FileRequestAnswer::choose(destinationHostPath));
    toolkit.script(
        EXPORT_PANEL_TITLE,
        {standin::UserAction::press(CHANGE_BUTTON_LABEL),
         standin::UserAction::type(kProjectField, arguments.value("--project").value_or("")),
         arguments.has("--cancel") ? standin::UserAction::cancel()
                                   : standin::UserAction::confirm()});
    if (!host.activate("ScenistGeneric", "ZR_Exporter", host.hostLocal())) {
        return usageError(console, "exporter.p has no server \"ScenistGeneric\" \"ZR_Exporter\"");
    }
    int status = outcome(host, toolkit);
    // The panel as it stood when the user confirmed or cancelled it.
    if (snapshot) {
        const standin::PanelState *panel = toolkit.findPanel(EXPORT_PANEL_TITLE);
        if (panel == nullptr || !toolkit.writeShownPng(panel->id, *snapshot)) {
            console.err << "zrhost export: no snapshot written to " << *snapshot << '\n';
            status = status == EXIT_SUCCEEDED ? EXIT_FAILED : status;
        }
    }
    if (status == EXIT_SUCCEEDED) {
        console.out << "Exported to " << *destination << '\n';
    } else if (status == EXIT_CANCELLED) {
        console.out << "Cancelled\n";
    }
    return status;
}

} // namespace zrhost
