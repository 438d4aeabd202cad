/*
 * Builds, runs and tears down the modal export panel. Controls are created in two batches, and
 * layout starts only when both succeeded, so the layout code can use every control without null
 * checks. While the panel is open the toolkit calls back through the small event functions, which
 * recover either the shared ExportPanelControls or the lookup function from their user data. On
 * confirmation the controls are read into the job before the panel is destroyed.
 */
#include "exporter/panel/export_panel.h"

#include <array>
#include <string>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/panel/control_values.h"
#include "exporter/panel/export_panel_controls.h"
#include "exporter/panel/info_panels.h"
#include "exporter/panel/owned_panel.h"
#include "exporter/panel/panel_choices.h"
#include "panelkit/entry_guard.h"
#include "panelkit/layout.h"

namespace exporter {
namespace {

constexpr std::int32_t STRING_FIELD_WIDTH = 32;

// ---- Handlers as the toolkit calls them ------------------------------------------------------
// Each is entered from the host, so nothing thrown inside may leave it.

std::int32_t changePathEvent(ControlRecord *control, void *userData) {
    return panelkit::guardEntry(0, [&]() -> std::int32_t {
        return chooseContentDirectory(control, *static_cast<ExportPanelControls *>(userData));
    });
}

std::int32_t deliveryToggleEvent(ControlRecord *control, void *userData) {
    return panelkit::guardEntry(0, [&]() -> std::int32_t {
        return onDeliveryToggle(control, *static_cast<ExportPanelControls *>(userData));
    });
}

// For Help and About the user data is the lookup function itself, not the ExportPanelControls; the
// cast must match what addInfoButtons attached.
std::int32_t helpEvent(ControlRecord *control, void *userData) {
    return panelkit::guardEntry(0, [&]() -> std::int32_t {
        return showHelpPanel(control, reinterpret_cast<GlobalLookup>(userData));
    });
}

std::int32_t aboutEvent(ControlRecord *control, void *userData) {
    return panelkit::guardEntry(0, [&]() -> std::int32_t {
        return showAboutPanel(control, reinterpret_cast<GlobalLookup>(userData));
    });
}

void panelDrawEvent(PanelRecord *panel, void *userData) {
    panelkit::guardEntry(
        [&] { drawExportPanel(panel, *static_cast<ExportPanelControls *>(userData)); });
}

// User data goes first: the toolkit may call a handler as soon as it has one.
void attachHandler(ControlRecord *control, void *userData, EventHandler handler) {
    writeInteger(control, CA_USER_DATA, reinterpret_cast<intptr_t>(userData));
    writeInteger(control, CA_EVENT_HANDLER, reinterpret_cast<intptr_t>(handler));
}

// ---- Building the panel ---------------------------------------------------------------------

// Adds controls one after another; a control that cannot be created leaves its failure code,
// and the last such code is the one reported.
class ControlBuilder {
public:
    ControlBuilder(const PanelServices *services, PanelRecord *panel)
        : services_(services), panel_(panel) {}

    // Returns null on failure, and the caller may go on adding. A later success does not clear the
    // code: if "80" and then "30" fail, "30" is reported. The code's pointer is kept, not its
    // text, so it must outlive the builder, as the string literals passed here do.
    ControlRecord *add(const char *typeName, const ControlDesc &desc, const char *label,
                       const char *failureCode) {
        ControlRecord *control = services_->addControl(panel_, typeName, &desc, label);
        if (control == nullptr) {
            failureCode_ = failureCode;
        }
        return control;
    }

    bool failed() const { return failureCode_ != nullptr; }
    const char *failureCode() const { return failureCode_; }

private:
    const PanelServices *services_;
    PanelRecord *panel_;
    const char *failureCode_ = nullptr;
};

ControlDesc descriptor(std::int32_t type) {
    ControlDesc desc{};
    desc.type = type;
    return desc;
}

ControlDesc stringDescriptor() {
    ControlDesc desc = descriptor(VAL_STRING);
    desc.shape.string.width = STRING_FIELD_WIDTH;
    return desc;
}

// Each control is filled only if it was created, so a failure leaves a null member and the rest
// are still tried. The caller must ask builder.failed() before using the members. sceneLines
// belongs to the caller and ends with a null pointer.
void addMainControls(ControlBuilder &builder, const char *const *sceneLines,
                     ExportPanelControls &controls) {
    ControlDesc sceneDesc = descriptor(VAL_TEXT);
    sceneDesc.shape.text.lines = sceneLines;
    controls.sceneFileText = builder.add(ZR_TEXT_CONTROL, sceneDesc, "Scene File:", "10");

    controls.contentPathInfo =
        builder.add(ZR_INFO_CONTROL, stringDescriptor(), "Current Export Content Path", "85");
    if (controls.contentPathInfo != nullptr) {
        writeText(controls.contentPathInfo, controls.job.choices.exportDirEdit);
    }

    controls.changePathButton =
        builder.add(ZR_BUTTON_CONTROL, descriptor(VAL_INTEGER), CHANGE_PATH_LABEL, "80");
    if (controls.changePathButton != nullptr) {
        // The handler keeps the address of controls, so that object must stay in place for as long
        // as the panel can send events.
        attachHandler(controls.changePathButton, &controls, changePathEvent);
    }

    controls.projectNameField =
        builder.add(ZR_EDIT_CONTROL, stringDescriptor(), PROJECT_NAME_LABEL, "85");
    if (controls.projectNameField != nullptr) {
        writeText(controls.projectNameField, controls.job.choices.projectNameEdit);
    }

    controls.deliveryToggle =
        builder.add(ZR_BOOL_CONTROL, descriptor(VAL_BOOLEAN), "Internet Delivery Infomation", "20");
    if (controls.deliveryToggle != nullptr) {
        // The toggle starts off whatever the job holds, and is set before its handler is attached,
        // so this write cannot reach onDeliveryToggle.
        writeInteger(controls.deliveryToggle, CA_VALUE, 0);
        attachHandler(controls.deliveryToggle, &controls, deliveryToggleEvent);
    }

    controls.siteField =
        builder.add(ZR_EDIT_CONTROL, stringDescriptor(), "Cirrant Site - https://", "30");
    if (controls.siteField != nullptr) {
        writeText(controls.siteField, controls.job.choices.siteHostEdit);
    }

    controls.portField = builder.add(ZR_NUM_CONTROL, descriptor(VAL_INTEGER), "Port #:", "60");
    if (controls.portField != nullptr) {
        writeInteger(controls.portField, CA_VALUE, controls.job.choices.portEdit);
    }

    controls.loginField = builder.add(ZR_EDIT_CONTROL, stringDescriptor(), "Account Login:", "40");
    if (controls.loginField != nullptr) {
        writeText(controls.loginField, controls.job.choices.loginEdit);
    }

    controls.passwordField =
        builder.add(ZR_EDIT_CONTROL, stringDescriptor(), "Account Password:", "50");
    if (controls.passwordField != nullptr) {
        writeText(controls.passwordField, controls.job.choices.passwordEdit);
    }
}

// Both buttons carry the lookup function as their user data, because their panels ask it for the
// toolkit themselves and need nothing from the job.
void addInfoButtons(ControlBuilder &builder, GlobalLookup lookup, ExportPanelControls &controls) {
    void *lookupData = reinterpret_cast<void *>(lookup);
    controls.aboutButton = builder.add(ZR_BUTTON_CONTROL, descriptor(VAL_INTEGER), "About", "110");
    if (controls.aboutButton != nullptr) {
        attachHandler(controls.aboutButton, lookupData, aboutEvent);
    }
    controls.helpButton = builder.add(ZR_BUTTON_CONTROL, descriptor(VAL_INTEGER), "Help", "120");
    if (controls.helpButton != nullptr) {
        attachHandler(controls.helpButton, lookupData, helpEvent);
    }
}

// Controls are moved by setting their left and then their top.
void moveTo(ControlRecord *control, std::int32_t left, std::int32_t top) {
    writeInteger(control, CA_LEFT, left);
    writeInteger(control, CA_TOP, top);
}

void moveLeftEdge(ControlRecord *control, std::int32_t left) {
    moveTo(control, left, readPixels(control, CA_TOP));
}

// Lines up the labelled controls on the shared column. The delivery toggle and the two info
// buttons are left out, as layOutPanel gives them their own places. Every control listed must
// exist.
void alignMainControls(std::int32_t column, const ExportPanelControls &controls) {
    for (ControlRecord *control :
         {controls.sceneFileText, controls.contentPathInfo, controls.changePathButton,
          controls.projectNameField, controls.siteField, controls.portField, controls.loginField,
          controls.passwordField}) {
        panelkit::alignLabelColumn(column, control);
    }
}

// The delivery section is carried but never shown: greyed out, stacked in the corner, hidden.
void hideDeliverySection(const ExportPanelControls &controls) {
    // Only the four fields are greyed, which matches the toggle's starting value of 0:
    // onDeliveryToggle would put them in the same state.
    for (ControlRecord *control :
         {controls.siteField, controls.loginField, controls.passwordField, controls.portField}) {
        control->drawControl(control, DM_DISABLED);
    }
    const std::array section{controls.deliveryToggle, controls.siteField, controls.loginField,
                             controls.passwordField, controls.portField};
    for (ControlRecord *control : section) {
        moveTo(control, 0, 0);
    }
    for (ControlRecord *control : section) {
        control->drawControl(control, DM_HIDE);
    }
}

// Runs after alignMainControls, since the rows below are computed from where the project name
// field ended up. The info buttons are first put side by side, and only their top is changed
// later.
void layOutPanel(PanelRecord *panel, std::int32_t column, ExportPanelControls &controls) {
    panelkit::placeInRow(controls.helpButton, controls.aboutButton);
    moveLeftEdge(controls.sceneFileText, 0);
    moveLeftEdge(controls.changePathButton, column);
    hideDeliverySection(controls);

    // The button row starts at the bottom edge of the project name field, the last visible main
    // control: a top of 120 and a height of 25 give 145.
    const std::int32_t buttonsTop = readPixels(controls.projectNameField, CA_TOP) +
                                    readPixels(controls.projectNameField, CA_HEIGHT);
    for (ControlRecord *button : {controls.helpButton, controls.aboutButton}) {
        // Writes back the left that placeInRow gave the button, because moveTo sets both
        // coordinates.
        moveTo(button, readPixels(button, CA_LEFT), buttonsTop);
    }

    // One button height holds the row and a second leaves room beneath it: with the row at 145 and
    // buttons 30 high, the panel is 205 high.
    std::int32_t height = buttonsTop + 2 * readPixels(controls.aboutButton, CA_HEIGHT);
    controls.job.run.panelServices->setPanelAttr(panel, PA_HEIGHT, &height);
    // Set before the draw handler, which casts this pointer without a check and would fail on the
    // first draw if it were missing.
    controls.job.run.panelServices->setPanelAttr(panel, PA_USER_DATA, &controls);
    controls.job.run.panelServices->setPanelAttr(panel, PA_DRAW_HANDLER,
                                                 reinterpret_cast<void *>(panelDrawEvent));
}

} // namespace

// controls lives on this function's stack while the toolkit holds its address, so both normal ways
// out destroy the panel before returning.
std::int32_t runExportPanel(GlobalLookup lookup, ExportJob &job) {
    const PanelServices *services = job.run.panelServices;
    const MessageServices *messages = moduleState().services.messages;
    // If the toolkit creates no panel, adding the controls fails and the creation error below
    // reports it.
    OwnedPanel panel(services, EXPORT_PANEL_TITLE);
    ExportPanelControls controls{job};
    controls.mainPanel = panel.get();

    const char *sceneName = moduleState().services.sceneInfo->name;
    // A scene without a name shows an empty line. The null pointer ends the list, since no count
    // is passed with it.
    const std::array<const char *, 2> sceneLines{sceneName != nullptr ? sceneName : "", nullptr};
    ControlBuilder builder(services, panel.get());
    addMainControls(builder, sceneLines.data(), controls);
    if (!builder.failed()) {
        // Measured before About and Help are added, so their labels play no part in the column's
        // width.
        const std::int32_t column = panelkit::widestLabel(services, panel.get());
        alignMainControls(column, controls);
        addInfoButtons(builder, lookup, controls);
        if (!builder.failed()) {
            layOutPanel(panel.get(), column, controls);
        }
    }
    // Tested once for both batches, as a failure in the first skips the second and the layout.
    if (builder.failed()) {
        messages->errorMessage("Error during control creation", builder.failureCode());
        panel.destroy();
        controls.mainPanel = nullptr;
        return 0;
    }

    const bool confirmed = services->openPanel(panel.get(), OPEN_FLAGS_DIALOG) != 0;
    if (confirmed) {
        // Must come before destroy(), because the values are read from the panel's own controls.
        readPanelChoices(controls);
    }
    panel.destroy();
    controls.mainPanel = nullptr;
    // Cancelling skips readPanelChoices, but a directory picked with the Change button was already
    // stored in the job by its handler and stays there.
    return confirmed ? 1 : FAILED_STATUS;
}

std::int32_t onDeliveryToggle(ControlRecord *control, const ExportPanelControls &controls) {
    // Events from any other control are ignored.
    if (control != controls.deliveryToggle) {
        return 0;
    }
    const std::int32_t mode = readInteger(control, CA_VALUE) == 0 ? DM_DISABLED : DM_NORMAL;
    for (ControlRecord *field :
         {controls.siteField, controls.loginField, controls.passwordField, controls.portField}) {
        field->drawControl(field, mode);
    }
    return 0;
}

// Called for each draw, so the separators are placed from the controls' current positions: one 4
// above the content path, one at the top of the button row. Starting at 2 with width - 4 leaves an
// equal margin on both sides: a panel 300 wide gets a line of 296, from 2 to 298.
void drawExportPanel(PanelRecord *panel, const ExportPanelControls &controls) {
    std::int32_t width = 0;
    controls.job.run.panelServices->getPanelAttr(panel, PA_WIDTH, &width);
    const DrawServices *draw = controls.job.run.panelServices->drawServices;
    draw->drawBorder(panel, BORDER_SEPARATOR, 2, readPixels(controls.contentPathInfo, CA_TOP) - 4,
                     width - 4, 0);
    draw->drawBorder(panel, BORDER_SEPARATOR, 2, readPixels(controls.helpButton, CA_TOP), width - 4,
                     0);
}

} // namespace exporter
