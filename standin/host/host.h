// The stand-in host: the services a module reaches through GlobalLookup, the scene they
// describe, and the modules it has loaded. Every service records what it was asked, so a test
// can assert the exact calls a module made; every service can be withheld; the file requester
// answers from a script; the scene save can be made to fail.
//
// The services are C tables without a context argument, so they reach the one Host that
// exists at a time (constructing a second one while the first lives is a programming error
// and aborts). Typical test:
//
//     standin::Toolkit toolkit; // its table is served as "ZRPanelServices"
//     standin::Host host;
//     host.setScene(scene);
//     host.setDirectory(ZR_DIRECTORY_TEMP, standin::hostPathOf(tempDir));
//     host.queueFileRequest(standin::FileRequestAnswer::choose("Z:\\out"));
//     auto loaded = host.loadModule(standin::modulePath("exporter.p"));
//     HostLocal *local = host.hostLocal();
//     host.activate("ScenistGeneric", "ZR_Exporter", local);
//     EXPECT_EQ(host.messages(), (std::vector<standin::Message>{
//         standin::Message::info("Processing Complete")}));
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/zr_module.h"
#include "host/zr_panels.h"
#include "host/zr_report.h"
#include "host/zr_services.h"
#include "standin/host/bounded_log.h"
#include "standin/host/module_loader.h"
#include "standin/host/report_calls.h"
#include "standin/scene/scene.h"

namespace standin {

// The version handed to every activation.
inline constexpr std::int32_t ACTIVATION_VERSION = 2;

// ---- Records -----------------------------------------------------------------------------

// A two-line notice; line2 is none when the module passed a null pointer.
struct Message {
    enum class Kind { Info, Error };
    Kind kind = Kind::Info;
    std::string line1;
    std::optional<std::string> line2;

    static Message info(std::string line1, std::optional<std::string> line2 = std::nullopt);
    static Message error(std::string line1, std::optional<std::string> line2 = std::nullopt);
    bool operator==(const Message &) const = default;
};
// info("Processing Complete", none) / error("Abort", "Scene not loaded or not detected")
std::string describe(const Message &message);
std::ostream &operator<<(std::ostream &out, const Message &message);

// One call of the monitor service, with every argument. monitor numbers the monitors in the
// order they were opened (1, 2, ...); 0 for a handle this host never gave out.
struct MonitorCall {
    enum class Kind { Open, Step, Setting, Close };
    Kind kind = Kind::Open;
    int monitor = 0;
    // Open: total, a, b, c. Step: increment. Setting: index, a, b, c. Close: none.
    std::vector<std::int32_t> numbers;
    // Open: title, caption1, caption2. Step: caption1, caption2. A null pointer is none.
    std::vector<std::optional<std::string>> texts;
    bool operator==(const MonitorCall &) const = default;
};
// open(4, -1, -1, 0, "Generating File List", "Initialization", "Processing")
// setting(0, 45, 55, 0)   step(1, "Obtaining Object File List", none)   close()
// (the monitor number is not part of the text)
std::string describe(const MonitorCall &call);
std::ostream &operator<<(std::ostream &out, const MonitorCall &call);

// What the file requester was shown with: its title, the three buffers as they were on
// entry, and the length argument.
struct FileRequestCall {
    std::string title;
    std::string name;
    std::string path;
    std::string fullName;
    std::int32_t length = 0;
    bool operator==(const FileRequestCall &) const = default;
};

// One scripted answer of the file requester.
struct FileRequestAnswer {
    enum class Kind {
        Choose, // confirmed: path is written to the path and full-name buffers; returns 1
        Cancel, // the user cancelled: returns 0, buffers untouched
        Fail,   // the requester could not be shown: returns 0, buffers untouched
    };
    Kind kind = Kind::Cancel;
    std::string path; // a host path; one that does not fit the buffers fails instead
    // Runs while the requester is open, before it answers (e.g. press a button again).
    std::function<void()> whileOpen;

    static FileRequestAnswer choose(std::string hostPath);
    static FileRequestAnswer cancel();
    static FileRequestAnswer fail();
};

// What the host shows the user as it serves a module, told to one listener as it happens and
// before the call is recorded: every notice, every monitor call, and the report calls that end
// a file's progress line or the run. zrhost's console draws them; the host draws nothing itself.
class HostEvents {
public:
    virtual ~HostEvents() = default;
    virtual void noticeShown(const Message &message) = 0;
    virtual void monitorCalled(const MonitorCall &call) = 0;
    virtual void fileReported(const ZrReportedFile &file) = 0;
    virtual void endReported(const ZrReportedEnd &end) = 0;
};

// ---- The host ------------------------------------------------------------------------------

// One item, object or image query a module made: the service's name and its numbers.
struct SceneQuery {
    const char *name;
    std::array<std::intptr_t, 2> arguments;
    std::size_t count;
    std::string text() const; // "imageFilename(1, 5)"
};

class Host {
public:
    Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;
    // Unloads every module (shutdown, then close), then stops serving.
    ~Host();

    // The Host that the C services reach; null when none exists.
    static Host *current();

    // ---- Lookup
    // The GlobalLookup handed to modules. For a name the host serves itself it answers the
    // service (none when withheld). For any other name it activates, in load order, each
    // loaded server of class "Global" with a GlobalServiceSlot of that name and answers the
    // serviceData of the first activation that returns 0; none when no activation does.
    GlobalLookup lookupFunction() const;
    void *lookup(const char *serviceName);
    // Every name asked for, in order (also withheld and unknown ones).
    const std::vector<std::string> &lookups() const { return lookups_; }
    // The service names of zr_services.h and the export report of zr_report.h, each served
    // unless withheld.
    static const std::vector<std::string> &serviceNames();
    void withhold(std::string_view serviceName);
    void restore(std::string_view serviceName);

    // ---- Modules
    // Loads and starts a module (native path). Null when refused; error then says why.
    LoadedModule *loadModule(const std::string &nativePath, std::string *error = nullptr);
    const std::vector<std::unique_ptr<LoadedModule>> &modules() const { return modules_; }
    // Activates the first loaded server with exactly this class and name with this host's
    // lookup; none when no loaded module has it.
    std::optional<std::int32_t> activate(const std::string &className,
                                         const std::string &serverName, void *local,
                                         void *serverData = nullptr);
    // Shuts every module down and closes it, last loaded first.
    void unloadModules();

    // ---- Records: each keeps the first RECORD_LIMIT calls and counts the rest.

    // ---- Messages ("Info Messages")
    const std::vector<Message> &messages() const { return messages_.entries(); }
    std::size_t messagesDropped() const { return messages_.dropped(); }

    // ---- Monitors ("Scenist_Monitor")
    const std::vector<MonitorCall> &monitorCalls() const { return monitorCalls_.entries(); }
    std::size_t monitorCallsDropped() const { return monitorCalls_.dropped(); }
    // describe() of every monitor call, in order.
    std::vector<std::string> monitorTrace() const;

    // ---- Directories ("Directory Info"): "Install", "Content", "Temp" (host paths); every
    // one answers none until set. Any other name answers none. An answer stays valid until
    // that directory is set again.
    void setDirectory(const std::string &name, std::optional<std::string> hostPath);
    std::optional<std::string> directory(const std::string &name) const;

    // ---- File requester ("File Request"): answers are used in order; with none left it
    // cancels.
    void queueFileRequest(FileRequestAnswer answer);
    const std::vector<FileRequestCall> &fileRequests() const { return fileRequests_; }

    // ---- Scene ("ZR Scene Info", "ZR Item Info", "ZR Object Info", "ZR Image List").
    // Without a scene, SceneInfo reads name "(none)", filename "(none)", frames 1 1 1, and
    // there are no items and no images.
    void setScene(Scene scene);
    void clearScene();
    const Scene *scene() const { return scene_ ? &*scene_ : nullptr; }
    // Every item, object and image query, in order: "firstItem(0, 0)", "nextItem(1)",
    // "objectFilename(1)", "pointCount(1)", "polygonCount(1)", "firstImage()",
    // "nextImage(1)", "imageFilename(1, 5)". Item and image identifiers count from 1 in
    // scene order.
    std::vector<std::string> sceneQueries() const;

    // ---- Export report ("ZR Export Report"): every call recorded, and handed to the listener
    // as it comes, when one is set (the listener is the caller's and must outlive the run).
    const std::vector<ReportCall> &reportCalls() const { return reportCalls_.entries(); }
    // describe() of every report call, in order.
    std::vector<std::string> reportTrace() const;
    void setReportListener(ReportListener *listener) { reportListener_ = listener; }
    // Asks the exporter, through its report service, to compare every file by content rather
    // than trust the record an earlier export left.
    void compareContents(bool compare) { reportServices_.compareContents = compare ? 1 : 0; }

    // The monitor calls, report calls and scene queries are recorded unless told otherwise: a
    // command line run reads none of them, and a long scene would only grow the host with them.
    void recordCalls(bool record);
    std::size_t sceneQueriesDropped() const { return sceneQueries_.dropped(); }

    // ---- Scene save: the "local" record of a "ScenistGeneric" activation.
    // writeSceneCopy(path) writes the scene's lines as loaded, each ending CR LF, to the
    // host path through the platform's text files; nonzero on success. It fails (0) when
    // there is no scene, when the file cannot be written (a copy cut short never replaces
    // the file), or when made to (the file is then not touched).
    HostLocal *hostLocal() { return &hostLocal_; }
    void setSceneSaveFails(bool fails) { sceneSaveFails_ = fails; }
    // The paths writeSceneCopy was asked for, in order.
    const std::vector<std::string> &sceneSaves() const { return sceneSaves_; }
    // Why the last save failed to write its file, as an errno value; 0 when it did not fail
    // writing (it succeeded, or had no scene, or was made to fail).
    int sceneSaveError() const { return sceneSaveError_; }

    // ---- Panels ("ZRPanelServices"): the table set here; while none is set, the table of the
    // headless toolkit that lives at the time of the lookup (standin::Toolkit), if any.
    void setPanelServices(const PanelServices *services) { panelServices_ = services; }

    // ---- Events: told to the listener set here (none by default), which must outlive the run
    // or be set to none before it goes.
    void setEventListener(HostEvents *listener) { eventListener_ = listener; }

    // ---- Serving (called by the C entry points of the services)
    void showMessage(Message::Kind kind, const char *line1, const char *line2);
    MonitorHandle monitorOpen(std::int32_t total, std::int32_t a, std::int32_t b, std::int32_t c,
                              const char *title, const char *caption1, const char *caption2);
    std::int32_t monitorStep(MonitorHandle monitor, std::int32_t increment, const char *caption1,
                             const char *caption2);
    void monitorSetting(MonitorHandle monitor, std::int32_t index, std::int32_t a, std::int32_t b,
                        std::int32_t c);
    void monitorClose(MonitorHandle monitor);
    const char *directoryPath(const char *name);
    std::int32_t fileRequest(const char *title, char *nameBuffer, char *pathBuffer,
                             char *fullNameBuffer, std::int32_t length);
    ZrItemId firstItem(std::int32_t itemType, ZrItemId parent);
    ZrItemId nextItem(ZrItemId item);
    const char *objectFilename(ZrItemId item);
    std::int32_t pointCount(ZrItemId item);
    std::int32_t polygonCount(ZrItemId item);
    ZrImageId firstImage();
    ZrImageId nextImage(ZrImageId image);
    const char *imageFilename(ZrImageId image, std::int32_t frame);
    std::int32_t writeSceneCopy(const char *hostPath);
    void reportFile(const ZrReportedFile &file);
    void reportError(const ZrReportedError &error);
    void reportEnd(const ZrReportedEnd &end);
    void reportRecord(const ZrReportedRecord &record);

private:
    // A monitor's handle: the monitors are numbered in the order they were opened.
    struct MonitorState {
        int number = 0;
    };

    void refreshSceneInfo();
    void *serviceFor(const std::string &name);
    void *globalService(const char *serviceName);
    int monitorNumber(MonitorHandle monitor) const;

    std::vector<std::unique_ptr<LoadedModule>> modules_;
    std::vector<std::string> lookups_;
    std::set<std::string, std::less<>> withheld_;

    BoundedLog<Message> messages_;
    BoundedLog<MonitorCall> monitorCalls_;
    std::vector<std::unique_ptr<MonitorState>> monitors_;

    std::map<std::string, std::string, std::less<>> directories_;

    std::vector<FileRequestAnswer> fileRequestScript_;
    std::size_t nextFileRequestAnswer_ = 0;
    std::vector<FileRequestCall> fileRequests_;

    std::optional<Scene> scene_;
    SceneInfo sceneInfo_{};
    std::string imageAnswer_;
    BoundedLog<SceneQuery> sceneQueries_;

    HostLocal hostLocal_{};
    bool sceneSaveFails_ = false;
    std::vector<std::string> sceneSaves_;
    int sceneSaveError_ = 0;

    const PanelServices *panelServices_ = nullptr;

    ExportReportServices reportServices_{};
    BoundedLog<ReportCall> reportCalls_;
    ReportListener *reportListener_ = nullptr;

    HostEvents *eventListener_ = nullptr;
};

} // namespace standin
