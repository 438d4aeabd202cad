#include "exporter/panel/export_panel.h"

#include <array>
#include <cstring>
#include <string>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/panel/info_panels.h"
#include "exporter/panel/owned_panel.h"
#include "panelkit/layout.h"

namespace exporter {
namespace {

// Texts travel through the toolkit and the file requester in buffers of this size.
constexpr std::size_t TEXT_BUFFER_SIZE = 512;
constexpr std::int32_t STRING_FIELD_WIDTH = 32;

// ---- Control attributes -------------------------------------------------------------------

intptr_t readInteger(ControlRecord *control, std::int32_t code) {
    ControlValue value{};
    value.type = VAL_INTEGER;
    control->getAttr(control, code, &value);
    return value.intValue;
}

std::int32_t readPixels(ControlRecord *control, std::int32_t code) {
    return static_cast<std::int32_t>(readInteger(control, code));
}

void writeInteger(ControlRecord *control, std::int32_t code, intptr_t number) {
    ControlValue value{};
    value.type = VAL_INTEGER;
    value.intValue = number;
    control->setAttr(control, code, &value);
}

void writeText(ControlRecord *control, const Text &text) {
    std::string copy = textOr(text);
    ControlValue value{};
    value.type = VAL_STRING;
    value.text = copy.data();
    value.size = static_cast<std::int32_t>(copy.size());
    control->setAttr(control, CA_VALUE, &value);
}

std::string readText(ControlRecord *control) {
    std::array<char, TEXT_BUFFER_SIZE> buffer{};
    ControlValue value{};
    value.type = VAL_STRING;
    value.text = buffer.data();
    value.size = static_cast<std::int32_t>(buffer.size());
    control->getAttr(control, CA_VALUE, &value);
    buffer.back() = '\0';
    return std::string(buffer.data());
}

// ---- Handlers as the toolkit calls them ------------------------------------------------------
// Each is entered from the host, so nothing thrown inside may leave it.

std::int32_t changePathEvent(ControlRecord *control, void *userData) {
    try {
        return chooseContentDirectory(control, *static_cast<ExportJob *>(userData));
    } catch (...) {
        return 0;
    }
}

std::int32_t deliveryToggleEvent(ControlRecord *control, void *userData) {
    try {
        return onDeliveryToggle(control, *static_cast<ExportJob *>(userData));
    } catch (...) {
        return 0;
    }
}

std::int32_t helpEvent(ControlRecord *control, void *userData) {
    try {
        return showHelpPanel(control, reinterpret_cast<GlobalLookup>(userData));
    } catch (...) {
        return 0;
    }
}

std::int32_t aboutEvent(ControlRecord *control, void *userData) {
    try {
        return showAboutPanel(control, reinterpret_cast<GlobalLookup>(userData));
    } catch (...) {
        return 0;
    }
}

void panelDrawEvent(PanelRecord *panel, void *userData) {
    try {
        drawExportPanel(panel, *static_cast<ExportJob *>(userData));
    } catch (...) {
        return;
    }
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

void addMainControls(ControlBuilder &builder, const char *const *sceneLines, ExportJob &job) {
    ControlDesc sceneDesc = descriptor(VAL_TEXT);
    sceneDesc.shape.text.lines = sceneLines;
    job.sceneFileText = builder.add("TextControl", sceneDesc, "Scene File:", "10");

    job.contentPathInfo =
        builder.add("InfoControl", stringDescriptor(), "Current Export Content Path", "85");
    if (job.contentPathInfo != nullptr) {
        writeText(job.contentPathInfo, job.exportDirEdit);
    }

    job.changePathButton = builder.add("ButtonControl", descriptor(VAL_INTEGER),
                                       "Change Export Content Path", "80");
    if (job.changePathButton != nullptr) {
        attachHandler(job.changePathButton, &job, changePathEvent);
    }

    job.projectNameField = builder.add("EditControl", stringDescriptor(),
                                       "Project Name (leave blank for none)", "85");
    if (job.projectNameField != nullptr) {
        writeText(job.projectNameField, job.projectNameEdit);
    }

    job.deliveryToggle = builder.add("BoolControl", descriptor(VAL_BOOLEAN),
                                     "Internet Delivery Infomation", "20");
    if (job.deliveryToggle != nullptr) {
        writeInteger(job.deliveryToggle, CA_VALUE, 0);
        attachHandler(job.deliveryToggle, &job, deliveryToggleEvent);
    }

    job.siteField = builder.add("EditControl", stringDescriptor(), "Cirrant Site - https://", "30");
    if (job.siteField != nullptr) {
        writeText(job.siteField, job.siteHostEdit);
    }

    job.portField = builder.add("NumControl", descriptor(VAL_INTEGER), "Port #:", "60");
    if (job.portField != nullptr) {
        writeInteger(job.portField, CA_VALUE, job.portEdit);
    }

    job.loginField = builder.add("EditControl", stringDescriptor(), "Account Login:", "40");
    if (job.loginField != nullptr) {
        writeText(job.loginField, job.loginEdit);
    }

    job.passwordField = builder.add("EditControl", stringDescriptor(), "Account Password:", "50");
    if (job.passwordField != nullptr) {
        writeText(job.passwordField, job.passwordEdit);
    }
}

void addInfoButtons(ControlBuilder &builder, GlobalLookup lookup, ExportJob &job) {
    void *lookupData = reinterpret_cast<void *>(lookup);
    job.aboutButton = builder.add("ButtonControl", descriptor(VAL_INTEGER), "About", "110");
    if (job.aboutButton != nullptr) {
        attachHandler(job.aboutButton, lookupData, aboutEvent);
    }
    job.helpButton = builder.add("ButtonControl", descriptor(VAL_INTEGER), "Help", "120");
    if (job.helpButton != nullptr) {
        attachHandler(job.helpButton, lookupData, helpEvent);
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

void alignMainControls(std::int32_t column, ExportJob &job) {
    for (ControlRecord *control :
         {job.sceneFileText, job.contentPathInfo, job.changePathButton, job.projectNameField,
          job.siteField, job.portField, job.loginField, job.passwordField}) {
        panelkit::alignLabelColumn(column, control);
    }
}

// The delivery section is carried but never shown: greyed out, stacked in the corner, hidden.
void hideDeliverySection(ExportJob &job) {
    for (ControlRecord *control : {job.siteField, job.loginField, job.passwordField, job.portField}) {
        control->drawControl(control, DM_DISABLED);
    }
    const std::array section{job.deliveryToggle, job.siteField, job.loginField, job.passwordField,
                             job.portField};
    for (ControlRecord *control : section) {
        moveTo(control, 0, 0);
    }
    for (ControlRecord *control : section) {
        control->drawControl(control, DM_HIDE);
    }
}

void layOutPanel(PanelRecord *panel, std::int32_t column, ExportJob &job) {
    panelkit::placeInRow(job.helpButton, job.aboutButton);
    moveLeftEdge(job.sceneFileText, 0);
    moveLeftEdge(job.changePathButton, column);
    hideDeliverySection(job);

    const std::int32_t buttonsTop =
        readPixels(job.projectNameField, CA_TOP) + readPixels(job.projectNameField, CA_HEIGHT);
    for (ControlRecord *button : {job.helpButton, job.aboutButton}) {
        moveTo(button, readPixels(button, CA_LEFT), buttonsTop);
    }

    std::int32_t height = buttonsTop + 2 * readPixels(job.aboutButton, CA_HEIGHT);
    job.panelServices->setPanelAttr(panel, PA_HEIGHT, &height);
    job.panelServices->setPanelAttr(panel, PA_USER_DATA, &job);
    job.panelServices->setPanelAttr(panel, PA_DRAW_HANDLER,
                                    reinterpret_cast<void *>(panelDrawEvent));
}

// ---- Reading the choices back --------------------------------------------------------------

bool endsWithSlash(const std::string &text) {
    return !text.empty() && (text.back() == '\\' || text.back() == '/');
}

// A trailing slash goes, unless the text is too short to be more than a drive or a root.
void dropTrailingSlash(std::string &text) {
    if (text.size() > 2 && endsWithSlash(text)) {
        text.pop_back();
    }
}

// The sub-folder every destination gets for the project: "/" and the name with its blanks
// as underscores, or nothing without a name.
std::string projectSubFolder(ExportJob &job) {
    if (!job.projectNameEdit) {
        return {};
    }
    std::string &name = *job.projectNameEdit;
    dropTrailingSlash(name);
    if (name.empty()) {
        return {};
    }
    for (char &c : name) {
        if (c == ' ') {
            c = '_';
        }
    }
    return name == "(null)" ? std::string() : "/" + name;
}

void deriveDestinations(const std::string &subFolder, ExportJob &job) {
    if (job.exportDirEdit) {
        dropTrailingSlash(*job.exportDirEdit);
    }
    const std::string &exportDir = textOr(job.exportDirEdit);
    if (exportDir.empty()) {
        job.hasExportDir = 0;
        return;
    }
    job.hasExportDir = 1;
    job.scenesDestDir = exportDir + "/scenes" + subFolder;
    job.objectsDestDir = exportDir + "/objects" + subFolder;
    job.imagesDestDir = exportDir + "/images" + subFolder;
    job.logsDestDir = exportDir + "/logs" + subFolder;
    job.objectsRelDir = "objects" + subFolder;
    job.imagesRelDir = "images" + subFolder;
    job.modifiedScenePath = *job.scenesDestDir + "/" + textOr(job.modifiedSceneName);
    job.jobParamPath = *job.logsDestDir + "/joblog";
    job.jobPagePath = *job.jobParamPath + ".html";
}

void readDeliveryValues(ExportJob &job) {
    if (job.deliveryEnabled == 0) {
        return;
    }
    job.deliveryEnabled = 1;
    job.siteHostEdit = readText(job.siteField);
    job.portEdit = readPixels(job.portField, CA_VALUE);
    job.loginEdit = readText(job.loginField);
    job.passwordEdit = readText(job.passwordField);
}

void readChoices(ExportJob &job) {
    job.deliveryEnabled = readInteger(job.deliveryToggle, CA_VALUE) != 0 ? 1 : 0;
    std::string projectName = readText(job.projectNameField);
    job.projectNameEdit = projectName.empty() ? Text() : Text(std::move(projectName));
    deriveDestinations(projectSubFolder(job), job);
    readDeliveryValues(job);
}

// ---- The directory requester -----------------------------------------------------------------

// The requester opens where the user chose before in this run, or else in the temporary
// directory.
std::string requesterStart(const ExportJob &job) {
    const ModuleState &state = moduleState();
    if (state.chosenBefore != 0) {
        return textOr(job.exportDirEdit);
    }
    if (job.tempDir) {
        return *job.tempDir;
    }
    if (const char *hostTemp = state.services.directoryPath("Temp"); hostTemp != nullptr) {
        return hostTemp;
    }
    return "C:\\Temp";
}

Text chosenDirectory(const std::string &answer, const ExportJob &job) {
    if (answer.size() > 1 && answer[1] == ':') {
        return answer;
    }
    if (answer.empty() || answer.starts_with("(null)")) {
        return job.tempDir;
    }
    return textOr(job.contentDir) + "/" + answer;
}

void fillBuffer(std::array<char, ZR_REQUEST_BUFFER_LENGTH> &buffer, const std::string &text) {
    const std::size_t length = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

// Clears the busy flag when the requester is done, however the handler ends.
class RequesterOpen {
public:
    RequesterOpen() { moduleState().requesterBusy = 1; }
    RequesterOpen(const RequesterOpen &) = delete;
    RequesterOpen &operator=(const RequesterOpen &) = delete;
    ~RequesterOpen() { moduleState().requesterBusy = 0; }
};

} // namespace

std::int32_t runExportPanel(GlobalLookup lookup, ExportJob &job) {
    const PanelServices *services = job.panelServices;
    const MessageServices *messages = moduleState().services.messages;
    OwnedPanel panel(services, EXPORT_PANEL_TITLE);
    job.mainPanel = panel.get();

    const char *sceneName = moduleState().services.sceneInfo->name;
    const std::array<const char *, 2> sceneLines{sceneName != nullptr ? sceneName : "", nullptr};
    ControlBuilder builder(services, panel.get());
    addMainControls(builder, sceneLines.data(), job);
    if (!builder.failed()) {
        const std::int32_t column = panelkit::widestLabel(services, panel.get());
        alignMainControls(column, job);
        addInfoButtons(builder, lookup, job);
        if (!builder.failed()) {
            layOutPanel(panel.get(), column, job);
        }
    }
    if (builder.failed()) {
        messages->errorMessage("Error during control creation", builder.failureCode());
        panel.destroy();
        job.mainPanel = nullptr;
        return 0;
    }

    const bool confirmed = services->openPanel(panel.get(), OPEN_FLAGS_DIALOG) != 0;
    if (confirmed) {
        readChoices(job);
    }
    panel.destroy();
    job.mainPanel = nullptr;
    return confirmed ? 1 : FAILED_STATUS;
}

std::int32_t chooseContentDirectory(ControlRecord *, ExportJob &job) {
    ModuleState &state = moduleState();
    if (state.requesterBusy != 0) {
        return 1;
    }
    {
        const RequesterOpen requester;
        std::array<char, ZR_REQUEST_BUFFER_LENGTH> name{};
        std::array<char, ZR_REQUEST_BUFFER_LENGTH> path{};
        std::array<char, ZR_REQUEST_BUFFER_LENGTH> fullName{};
        fillBuffer(name, "(none)");
        const std::string start = requesterStart(job);
        fillBuffer(path, start);
        fillBuffer(fullName, start);
        if (state.services.fileRequest("Select Export 'Content Directory'", name.data(),
                                       path.data(), fullName.data(),
                                       ZR_REQUEST_BUFFER_LENGTH) != 0) {
            state.chosenBefore = 1;
            path.back() = '\0';
            job.exportDirEdit = chosenDirectory(path.data(), job);
        }
    }
    if (state.chosenBefore == 0) {
        return 0;
    }
    writeText(job.contentPathInfo, job.exportDirEdit);
    return 1;
}

std::int32_t onDeliveryToggle(ControlRecord *control, ExportJob &job) {
    if (control != job.deliveryToggle) {
        return 0;
    }
    const std::int32_t mode = readInteger(control, CA_VALUE) == 0 ? DM_DISABLED : DM_NORMAL;
    for (ControlRecord *field : {job.siteField, job.loginField, job.passwordField, job.portField}) {
        field->drawControl(field, mode);
    }
    return 0;
}

void drawExportPanel(PanelRecord *panel, ExportJob &job) {
    std::int32_t width = 0;
    job.panelServices->getPanelAttr(panel, PA_WIDTH, &width);
    const DrawServices *draw = job.panelServices->drawServices;
    draw->drawBorder(panel, BORDER_SEPARATOR, 2, readPixels(job.contentPathInfo, CA_TOP) - 4,
                     width - 4, 0);
    draw->drawBorder(panel, BORDER_SEPARATOR, 2, readPixels(job.helpButton, CA_TOP), width - 4, 0);
}

} // namespace exporter
