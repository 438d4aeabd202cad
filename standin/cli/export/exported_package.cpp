/*
 * Gathers, from the calls an export makes on its report listener, the files that run wrote or left
 * unchanged, and holds them against the uploads that a fresh plan of the scene names. The set
 * grows with the reported files, and the end call adds the scene and the logs and settles whether
 * the run completed, so the gaps mean something only after that call. Delivery plans first, then
 * asks for the gaps, and goes on only when there are none.
 */
#include "standin/cli/export/exported_package.h"

#include <filesystem>

#include "exporter/logs/result_logs.h"
#include "platform/platform.h"
#include "standin/cli/deliver/delivery_run.h"

namespace zrhost {

namespace {

// Paths are compared as strings, so both sides must come through here. It works on the text alone,
// without looking at the disk: "a/./b" and "a/x/../b" both become "a/b".
std::string normalNative(const std::string &hostPath) {
    return std::filesystem::path(platform::toNativePath(hostPath)).lexically_normal().string();
}

} // namespace

void ExportedPackage::take(const char *hostPath) {
    // A null path adds nothing, so end() can pass its three paths on untested; a path met twice is
    // held once.
    if (hostPath != nullptr) {
        deliverable_.insert(normalNative(hostPath));
    }
}

void ExportedPackage::file(const ZrReportedFile &file) {
    const bool planned = file.kind == ZR_REPORT_OBJECT || file.kind == ZR_REPORT_IMAGE ||
                         file.kind == ZR_REPORT_FRAME || file.kind == ZR_REPORT_CLIP;
    if (planned && (file.outcome == ZR_REPORT_WRITTEN || file.outcome == ZR_REPORT_UNCHANGED)) {
        take(file.destination);
    }
}

void ExportedPackage::end(const ZrReportedEnd &end) {
    completed_ = end.outcome == ZR_REPORT_COMPLETED;
    take(end.sceneFile);
    take(end.modHistLog);
    take(end.pluginsLog);
}

std::vector<std::string> ExportedPackage::gaps(const exporter::ExportJob &plan) const {
    std::vector<std::string> gaps;
    if (!completed_) {
        gaps.emplace_back("the export did not complete");
    }
    // Normalised like the uploads below, or the two job files would not be recognised and would be
    // listed as gaps.
    const std::string jobParam = normalNative(exporter::textOr(plan.paths.jobParamPath));
    const std::string jobPage = normalNative(exporter::textOr(plan.paths.jobPagePath));
    for (const std::string &upload : uploadsOf(plan)) {
        const std::string native = normalNative(upload);
        if (native != jobParam && native != jobPage && deliverable_.count(native) == 0) {
            gaps.push_back(native + ": not written by the export");
        }
    }
    return gaps;
}

int deliverExportedPackage(const ExportedPackage &package, standin::Scene scene,
                           const PlanFolders &folders, const DeliveryRequest &request,
                           Console console) {
    const std::string prefix = "zrhost " + request.command + ": ";
    PlannedExport plan;
    if (const auto problem = plan.plan(std::move(scene), folders)) {
        console.err << prefix << "nothing was delivered: " << *problem << '\n';
        return EXIT_FAILED;
    }
    // Needs the job that plan() has filled, and comes before gaps() and deliverPlanned read it.
    exporter::setResultLogPaths(plan.job());
    const std::vector<std::string> gaps = package.gaps(plan.job());
    if (!gaps.empty()) {
        console.err << prefix << "nothing was delivered: the export of " << request.scenePath
                    << " is not complete:\n";
        for (const std::string &gap : gaps) {
            console.err << "  " << gap << '\n';
        }
        return EXIT_FAILED;
    }
    return deliverPlanned(plan, request, console);
}

// The tee holds references, so both listeners must outlive it.
void ReportTee::file(const ZrReportedFile &file) {
    first_.file(file);
    second_.file(file);
}

void ReportTee::error(const ZrReportedError &error) {
    first_.error(error);
    second_.error(error);
}

void ReportTee::end(const ZrReportedEnd &end) {
    first_.end(end);
    second_.end(end);
}

void ReportTee::record(const ZrReportedRecord &record) {
    first_.record(record);
    second_.record(record);
}

} // namespace zrhost
