/*
 * Shows a titled panel of fixed text lines and waits for the user to close it. The Help and About
 * handlers differ only in the InfoPanel record they hand to showInfoPanel, which asks the lookup
 * for the toolkit on each press. An OwnedPanel holds the window, so every return after its
 * creation destroys it.
 */
#include "exporter/panel/info_panels.h"

#include "exporter/core/module_state.h"
#include "exporter/panel/export_panel.h"
#include "exporter/panel/owned_panel.h"

namespace exporter {
namespace {

// The closing null pointer marks the end of the lines, as no count travels with them; new lines go
// before it.
constexpr const char *HELP_LINES[] = {
    "Scene Export Usage:",
    "1. Click 'Export Content Directory' and select directory path",
    "   (a new/empty directory recommended)",
    "   This will become the a Content directory containing",
    "   'Images', 'Scenes', 'Objects' sub-directories",
    "2. Specify a 'Project Name' for this scene export",
    "   All exported files will be located under this project",
    "   name under the respective directory",
    "   (i.e. <exportdir>/objects/<projectname>)",
    "   Leave Project Name blank for none",
    nullptr,
};

constexpr const char *ABOUT_LINES[] = {
    EXPORT_PANEL_TITLE,
    " ",
    "Designed and Developed by:",
    "The Zerith Scene Export team",
    " ",
    "Copyright (c) 2026 The Zerith Scene Export team",
    nullptr,
};

// One panel's texts: noToolkitMessage is for a lookup that yields no panel services,
// noControlMessage for a text control that cannot be added.
struct InfoPanel {
    const char *title;
    const char *const *lines;
    const char *noToolkitMessage;
    const char *noControlMessage;
};

// The two panels' failure texts differ in spelling; users have always seen them so.
constexpr InfoPanel HELP_PANEL{"Help", HELP_LINES, "Unable to allocate window recources",
                               "Unable to activate "};
constexpr InfoPanel ABOUT_PANEL{"About ...", ABOUT_LINES, "Unable to allocate window resources",
                                "Unable to activate"};

std::int32_t showInfoPanel(const InfoPanel &info, GlobalLookup lookup) {
    const MessageServices *messages = moduleState().services.messages;
    const auto *services = static_cast<const PanelServices *>(lookup(ZR_SERVICE_PANELS, 0));
    if (services == nullptr) {
        messages->errorMessage(info.noToolkitMessage, ZR_SERVICE_PANELS);
        return 0;
    }
    OwnedPanel panel(services, info.title);
    ControlDesc desc{};
    desc.type = VAL_TEXT;
    desc.shape.text.lines = info.lines;
    // Also catches a panel that could not be created, since adding a control to it fails.
    if (services->addControl(panel.get(), ZR_TEXT_CONTROL, &desc, " ") == nullptr) {
        messages->errorMessage(info.noControlMessage, ZR_SERVICE_PANELS);
        return 0;
    }
    // The result is not needed, as a note has no choices to read back.
    services->openPanel(panel.get(), OPEN_FLAGS_NOTE);
    return 0;
}

} // namespace

std::int32_t showHelpPanel(ControlRecord *, GlobalLookup lookup) {
    return showInfoPanel(HELP_PANEL, lookup);
}

std::int32_t showAboutPanel(ControlRecord *, GlobalLookup lookup) {
    return showInfoPanel(ABOUT_PANEL, lookup);
}

} // namespace exporter
