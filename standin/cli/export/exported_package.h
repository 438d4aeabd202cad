// What an export run wrote, as its report tells it, for a delivery made in the same run: the
// files a delivery may take, and whether everything the plan of that export names is among
// them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "standin/cli/deliver/delivery_run.h"
#include "standin/cli/plan/export_plan.h"
#include "standin/cli/zrhost.h"
#include "standin/host/report_calls.h"
#include "standin/scene/scene.h"

namespace zrhost {

class ExportedPackage : public standin::ReportListener {
public:
    void file(const ZrReportedFile &file) override;
    void error(const ZrReportedError &) override {}
    void end(const ZrReportedEnd &end) override;

    // A line for each file the planned job uploads that the run did not report as written or
    // left unchanged (the job files aside, which the delivery writes); none when the run
    // wrote the whole package.
    std::vector<std::string> gaps(const exporter::ExportJob &plan) const;

private:
    void take(const char *hostPath);

    std::set<std::string> deliverable_; // native, lexically normal
    bool completed_ = false;
};

// Delivers a scene's export that the run reported (export --deliver): planned by the exporter's
// own dry run with the export's own folders, refused unless the run wrote the whole package,
// then as zrhost deliver delivers it. The exit status deliverPlanned gives, or 1 for a refused
// package.
int deliverExportedPackage(const ExportedPackage &package, standin::Scene scene,
                           const PlanFolders &folders, const DeliveryRequest &request,
                           Console console);

// Hands every call to both listeners, in turn.
class ReportTee : public standin::ReportListener {
public:
    ReportTee(standin::ReportListener &first, standin::ReportListener &second)
        : first_(first), second_(second) {}
    void file(const ZrReportedFile &file) override;
    void error(const ZrReportedError &error) override;
    void end(const ZrReportedEnd &end) override;
    void record(const ZrReportedRecord &record) override;

private:
    standin::ReportListener &first_;
    standin::ReportListener &second_;
};

} // namespace zrhost
