// zrhost gallery ...: the sample client asks the gallery, through the host's lookup, for
// pages of swatches; the user picks one (turning to its page first) and confirms or cancels.
#include <limits>

#include "examples/gallery_client/gallery_demo.h"
#include "standin/cli/command_line.h"
#include "standin/cli/console/host_console.h"
#include "standin/cli/zrhost.h"
#include "standin/host/host.h"
#include "standin/toolkit/font.h"
#include "standin/toolkit/toolkit.h"

namespace zrhost {

namespace {

// Plays one scripted visit to the gallery panel and reports the outcome as text and an exit
// status. The options become a GalleryChoice, whose ranges and sample total are checked before a
// toolkit or host exists, so bad input ends the command before a module is loaded. After that the
// order matters: the host gets the toolkit's panel services, both modules are loaded, the user's
// actions are scripted, and only then is the client activated. The result is read back from the
// request passed to the client and from the toolkit's panel, found by its title.
const CommandSpec COMMAND = {
    "gallery",
    "usage: zrhost gallery [--tabs N] [--rows R] [--columns C] [--pick INDEX]\n"
    "                      [--cancel] [--snapshot FILE.png]\n"
    "\n"
    "Loads gallery.p and the sample client gallery_client.p, which asks the gallery\n"
    "for TABS pages of ROWS x COLUMNS swatches; plays the user picking sample INDEX\n"
    "(turning to its page first) and confirming, then prints the picked index and\n"
    "caption.\n"
    "\n"
    "  --tabs N             pages of samples, 1 to 1000 (default 1)\n"
    "  --rows R             rows per page, 1 to 64 (default 2)\n"
    "  --columns C          columns per page, 1 to 64 (default 4)\n"
    "                       (at most 65536 samples in all: TABS x ROWS x COLUMNS)\n"
    "  --pick INDEX         the sample to pick, from 0 (default 0)\n"
    "  --cancel             cancel the panel instead of confirming it\n"
    "  --snapshot FILE.png  write the panel as it looked before it closed\n"
    "  -h, --help           show this help\n"
    "\n"
    "Exit status: 0 a sample was picked; 1 the gallery failed or no snapshot was\n"
    "written; 2 bad arguments or a module that cannot be loaded; 3 cancelled. A\n"
    "--snapshot name that holds anything but a regular file (a link, a device, a\n"
    "FIFO, a socket, a folder) is left as it is, and the command ends with 1 before\n"
    "the gallery runs.\n",
    {
        {"--tabs", true},
        {"--rows", true},
        {"--columns", true},
        {"--pick", true},
        {"--cancel", false},
        {"--snapshot", true},
    },
};

// What a panel can show and memory hold: beyond these the gallery would grow past gigabytes.
constexpr std::int32_t MAX_TABS = 1000;
constexpr std::int32_t MAX_ROWS = 64;
constexpr std::int32_t MAX_COLUMNS = 64;
// The three ranges alone would let through 1000 x 64 x 64 = 4096000 samples, so the product has a
// limit of its own.
constexpr std::int64_t MAX_SAMPLES = 65536;

// The initial values are the option defaults, since readNumber leaves a field alone when its
// option is absent; they must agree with the usage text. The pick counts from 0 across all pages,
// not within one.
struct GalleryChoice {
    std::int32_t tabs = 1;
    std::int32_t rows = 2;
    std::int32_t columns = 4;
    std::int32_t pick = 0;
};

int usageError(Console console, const std::string &problem) {
    return zrhost::usageError(console, COMMAND.name, problem);
}

// Reads one number option from minimum to maximum; false on a bad one.
bool readNumber(const Arguments &arguments, const std::string &name, std::int32_t minimum,
                std::int32_t maximum, std::int32_t &number, std::string &problem) {
    const auto text = arguments.value(name);
    // An absent option is a success: the number keeps its default and no problem is set.
    if (!text) {
        return true;
    }
    const auto value = parseInteger(*text);
    if (!value || *value < minimum || *value > maximum) {
        // A maximum at the type's own limit counts as no limit in the message: --pick -1 gives "of
        // at least 0", while --rows 65 gives "from 1 to 64".
        problem = name + " needs a whole number " +
                  (maximum == std::numeric_limits<std::int32_t>::max()
                       ? "of at least " + std::to_string(minimum)
                       : "from " + std::to_string(minimum) + " to " + std::to_string(maximum));
        return false;
    }
    // Assigned only after both bounds hold, so a refused value never reaches the caller.
    number = *value;
    return true;
}

// The actions in the order they are played. Rows and columns must be at least 1, or the division
// below would be by zero; the range checks in runGallery ensure it.
std::vector<standin::UserAction> userActions(const GalleryChoice &choice, bool cancel) {
    const std::int64_t perPage = std::int64_t{choice.rows} * choice.columns;
    std::vector<standin::UserAction> actions;
    // With 2 rows and 4 columns a page holds 8 samples, so pick 13 is on page 13 / 8 = 1 and gets
    // a tab action; picks 0 to 7 are on page 0 and get none.
    if (const auto page = static_cast<std::int32_t>(choice.pick / perPage); page != 0) {
        actions.push_back(standin::UserAction::pickTab(page));
    }
    // The click takes the index over all pages: 13 in that example, not its place 5 on the page.
    actions.push_back(standin::UserAction::clickArea(choice.pick));
    actions.push_back(cancel ? standin::UserAction::cancel() : standin::UserAction::confirm());
    return actions;
}

} // namespace

int runGallery(const std::vector<std::string> &words, Console console) {
    const CommandLine commandLine = readCommandLine(words, COMMAND, console);
    if (!commandLine.arguments) {
        return commandLine.status;
    }
    const Arguments &arguments = *commandLine.arguments;
    if (!arguments.positional.empty()) {
        return usageError(console, "unexpected argument " + arguments.positional.front());
    }
    GalleryChoice choice;
    std::string problem;
    // The first bad option stops the chain, so the problem reported is that option's.
    if (!readNumber(arguments, "--tabs", 1, MAX_TABS, choice.tabs, problem) ||
        !readNumber(arguments, "--rows", 1, MAX_ROWS, choice.rows, problem) ||
        !readNumber(arguments, "--columns", 1, MAX_COLUMNS, choice.columns, problem) ||
        !readNumber(arguments, "--pick", 0, std::numeric_limits<std::int32_t>::max(), choice.pick,
                    problem)) {
        return usageError(console, problem);
    }
    const std::int64_t samples = std::int64_t{choice.tabs} * choice.rows * choice.columns;
    if (samples > MAX_SAMPLES) {
        return usageError(console, "--tabs x --rows x --columns makes " + std::to_string(samples) +
                                       " samples; at most " + std::to_string(MAX_SAMPLES));
    }
    // The default 1 x 2 x 4 makes 8 samples, so 7 is the last valid pick and 8 is refused.
    if (choice.pick >= samples) {
        return usageError(console, "--pick must be below " + std::to_string(samples));
    }

    // A font problem matters only when a picture is to be drawn; without --snapshot the run goes
    // on.
    if (const std::string fontProblem = standin::text::panelFontProblem();
        arguments.has("--snapshot") && !fontProblem.empty()) {
        return usageError(console, "cannot draw the panel for --snapshot: " + fontProblem);
    }
    if (snapshotNameRefused(arguments, COMMAND, console)) {
        return EXIT_FAILED;
    }

    // Declared before the host, so it is destroyed after it: the host holds services that come
    // from this toolkit.
    standin::Toolkit toolkit;
    standin::Host host;
    host.setPanelServices(toolkit.services());
    HostConsole::Settings settings;
    settings.out = &console.out;
    settings.errors = &console.err;
    settings.terminal = console.terminal;
    settings.columns = console.columns;
    // Named so that it lives until the function returns; an unnamed temporary would be gone before
    // the modules load.
    const HostConsole hostConsole(host, std::move(settings));
    for (const char *module : {"gallery.p", "gallery_client.p"}) {
        std::string error;
        if (host.loadModule(standin::modulePath(module), &error) == nullptr) {
            return usageError(console, error);
        }
    }
    // The script must be in place before the activation, because the request is read as finished
    // right after that call.
    toolkit.script(ZR_GALLERY_DEMO_TITLE, userActions(choice, arguments.has("--cancel")));
    // The picked index starts at -1, so a client that leaves it untouched is reported as having
    // picked nothing.
    GalleryDemoRequest request{choice.tabs, choice.rows, choice.columns, -1, {}};
    if (!host.activate(ZR_GALLERY_DEMO_CLASS, ZR_GALLERY_DEMO_NAME, &request)) {
        return usageError(console, "gallery_client.p has no server \"" ZR_GALLERY_DEMO_CLASS
                                   "\" \"" ZR_GALLERY_DEMO_NAME "\"");
    }

    int status = EXIT_SUCCEEDED;
    // A failed snapshot changes only the status: the pick is still printed below, and the command
    // then ends with 1.
    if (const auto snapshot = arguments.value("--snapshot")) {
        const standin::PanelState *panel = toolkit.findPanel(ZR_GALLERY_DEMO_TITLE);
        const std::string unwritten = panel == nullptr
                                          ? "the panel was never shown"
                                          : toolkit.writeShownPng(panel->id, *snapshot);
        if (!unwritten.empty()) {
            console.err << "zrhost gallery: no snapshot written to " << *snapshot << ": "
                        << unwritten << '\n';
            status = EXIT_FAILED;
        }
    }
    // A gallery that failed before its panel opened answers 0, which is also a valid index:
    // only a panel that was shown can have produced a pick.
    const standin::PanelState *panel = toolkit.findPanel(ZR_GALLERY_DEMO_TITLE);
    if (request.picked < 0 || panel == nullptr) {
        console.out << "Picked nothing (" << request.picked << ")\n";
        // Only a panel that was shown and not confirmed counts as cancelled; with no panel at all
        // the run failed.
        const bool cancelled = panel != nullptr && panel->lastConfirmed == false;
        return cancelled ? EXIT_CANCELLED : EXIT_FAILED;
    }
    console.out << "Picked " << request.picked << ": " << request.caption << '\n';
    return status;
}

} // namespace zrhost
