/*
 * Turns a planned job into a delivery and tells how it went. The credentials are settled first,
 * from the netrc, the environment and the job's own choices, and the login and site are written
 * back into the job. The exporter's sequence then runs over a StoreTransport, which counts what it
 * is offered and sends. Those counts, set against the list of planned uploads, give the closing
 * lines.
 */
#include "standin/cli/deliver/delivery_run.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "exporter/core/builtin_settings.h"
#include "exporter/delivery/delivery.h"
#include "platform/platform.h"
#include "standin/cli/console/host_console.h"
#include "standin/cli/console/monitor_phases.h"
#include "standin/cli/console/progress_line.h"
#include "standin/cli/deliver/delivery_login.h"
#include "standin/delivery/netrc.h"
#include "standin/delivery/site_address.h"
#include "standin/delivery/store_transport.h"
#include "standin/scene/scene.h"

namespace zrhost {

namespace {

// A variable that is set but empty counts as unset, so the netrc still gets its turn.
std::optional<std::string> environmentPassword() {
    const char *password = std::getenv(DELIVERY_PASSWORD_VARIABLE);
    if (password == nullptr || *password == '\0') {
        return std::nullopt;
    }
    return std::string(password);
}

} // namespace

std::optional<std::string>
deliveryArgumentsProblem(const std::string &siteOption, const std::string &site,
                         const std::optional<std::string> &caCertificate) {
    // The option's name is passed in because deliver calls it --site and export calls it
    // --deliver; the message repeats the one the user typed.
    if (const auto problem = delivery::siteAddressProblem(site)) {
        return siteOption + " " + site + ": " + *problem;
    }
    // Only a regular file, or a link to one, passes; a folder of that name is refused as well.
    if (caCertificate && !std::filesystem::is_regular_file(*caCertificate)) {
        return "--cacert " + *caCertificate + ": no such file";
    }
    return std::nullopt;
}

// Walks both file sets of the plan in their own order. With 3 images, 2 objects of which one is a
// null object, the list holds 3 + 1 files, then the scene and 4 logs and job files: 9 paths.
std::vector<std::string> uploadsOf(const exporter::ExportJob &job) {
    std::vector<std::string> paths;
    for (const auto kind : {exporter::FileKind::Image, exporter::FileKind::Object}) {
        const exporter::FileSet &set =
            kind == exporter::FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            if (!node.isNullObject) {
                paths.push_back(exporter::destPathOf(node, kind, job.paths));
            }
        });
    }
    paths.push_back(job.plan.scenePath);
    for (const exporter::Text *log : {&job.paths.modHistLogPath, &job.paths.pluginsLogPath,
                                      &job.paths.jobParamPath, &job.paths.jobPagePath}) {
        paths.push_back(exporter::textOr(*log));
    }
    return paths;
}

int deliverPlanned(PlannedExport &plan, const DeliveryRequest &request, Console console) {
    const std::string prefix = "zrhost " + request.command + ": ";
    exporter::ExportJob &job = plan.job();
    // The netrc is searched by host alone, so the port is left out here; request.site keeps it for
    // the connection.
    const std::string host = delivery::hostOfSite(request.site);
    std::optional<std::string> netrcText;
    std::optional<std::string> netrcPath = delivery::userNetrcPath();
    if (netrcPath) {
        delivery::NetrcFile netrc = delivery::readNetrcFile(*netrcPath);
        // A refused netrc ends the delivery even when the environment holds a password.
        if (netrc.refusal) {
            console.err << prefix << *netrc.refusal << '\n';
            return EXIT_FAILED;
        }
        netrcText = std::move(netrc.text);
    }
    // The profile's password is no secret kept as one: the real site is never sent it.
    const std::string &profilePassword = exporter::textOr(job.choices.passwordEdit);
    // The notice is for a password the user set in the profile; an empty one and the built-in one
    // are passed over silently.
    if (!profilePassword.empty() && profilePassword != exporter::DEFAULT_PASSWORD) {
        console.err << prefix
                    << "the password in exporter.cfg is not sent: a delivery "
                       "takes it from ~/.netrc or "
                    << DELIVERY_PASSWORD_VARIABLE << '\n';
    }
    // Cleared only after the check above has read it. From here on the job carries no password,
    // and the sequence cannot hand one to the transport.
    job.choices.passwordEdit.reset();
    const std::optional<std::string> password = environmentPassword();
    // The chooser learns only that the environment has a password; the text stays in this
    // function.
    const auto chosen =
        chooseDeliveryLogin({host, request.login, exporter::textOr(job.choices.loginEdit),
                             password.has_value(), netrcText});
    if (const auto *problem = std::get_if<std::string>(&chosen)) {
        console.err << prefix << *problem << "; nothing was delivered\n";
        return EXIT_FAILED;
    }
    const DeliveryLogin &login = std::get<DeliveryLogin>(chosen);
    // Both must be in the job before runDelivery, which is given the login and the site through
    // it.
    job.choices.loginEdit = login.login;
    job.choices.siteHostEdit = request.site;

    delivery::SiteSettings settings;
    settings.site = request.site;
    settings.connection.caCertificate = request.caCertificate;
    // One source is filled for the password: the environment's text when the login says so, else
    // none, with the netrc's path for the lookup. The path goes along only when the netrc gave a
    // text.
    settings.credentials = {login.login, login.passwordFromEnvironment ? password : std::nullopt,
                            netrcText ? netrcPath : std::nullopt};
    settings.netrcText = netrcText;
    settings.exportFolder = standin::hostPathOf(request.exportFolder);
    settings.notes = &console.err;
    settings.notePrefix = prefix;
    delivery::StoreTransport transport(std::move(settings));
    const std::vector<std::string> uploads = uploadsOf(job);
    // The transport is told the whole list before the run, and the same list is used afterwards to
    // find files it was not offered.
    transport.expectUploads(uploads);

    standin::Host &hostApp = plan.host();
    HostConsole::Settings consoleSettings;
    consoleSettings.out = &console.out;
    consoleSettings.errors = &console.err;
    consoleSettings.terminal = console.terminal;
    consoleSettings.columns = console.columns;
    consoleSettings.progress = request.progress;
    // Holds the transport by reference, which is sound because the transport is declared before
    // hostConsole and so outlives it.
    consoleSettings.bytesWritten = [&transport] { return transport.bytesSent(); };
    // Set up before the monitor is opened, and kept to the end of the function though no line
    // calls it by name.
    const HostConsole hostConsole(hostApp, std::move(consoleSettings));
    // Four steps of runDelivery, two of the login and four of the upload queue.
    job.run.deliveryMonitor =
        hostApp.monitorOpen(standin::DELIVERY_MONITOR_STEPS, -1, -1, 0,
                            standin::DELIVERY_MONITOR_TITLE, "Initialization", "Processing");
    const std::int32_t delivered = exporter::runDelivery(job, transport);
    hostApp.monitorClose(job.run.deliveryMonitor);
    // The monitor is closed, so the job must not keep a pointer to it.
    job.run.deliveryMonitor = nullptr;

    std::set<std::string> told;
    for (const delivery::FailedUpload &failed : transport.failedUploads()) {
        console.err << prefix << "not delivered: " << failed.path << ": " << failed.answer << '\n';
        told.insert(failed.path);
    }
    // The sequence passes over a file it cannot open; the transport never sees it.
    if (transport.filesOffered() > 0) {
        for (const std::string &path : uploads) {
            const std::string native = platform::toNativePath(path);
            // A file already told as failed is not told twice. The set is searched by the native
            // path, the transport by the host path it was given.
            if (told.count(native) == 0 && !transport.wasOffered(path)) {
                console.err << prefix << "not delivered: " << native
                            << ": it cannot be opened for reading\n";
            }
        }
    }
    // Only a result of 1 from the sequence is a delivery; the summary below is not printed for
    // anything else.
    if (delivered != 1) {
        return EXIT_FAILED;
    }
    // The first count is the planned list, logs and job files included; the others are the
    // transport's own. A transport that sent 1500 bytes shows as "1.5 kB".
    console.out << "Delivered " << request.scenePath << " to "
                << exporter::textOr(job.paths.uploadDir) << ": " << uploads.size() << " files, "
                << transport.filesSent() << " sent ("
                << standin::byteCount(static_cast<double>(transport.bytesSent())) << "), "
                << transport.filesStoredAlready() << " stored on the site already\n";
    return EXIT_SUCCEEDED;
}

} // namespace zrhost
