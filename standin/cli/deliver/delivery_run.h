// A planned export delivered to a render site: the credentials chosen, the exporter's own
// delivery sequence run over the site's transport on a monitor of its own, and what the
// delivery did told.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/cli/plan/export_plan.h"
#include "standin/cli/zrhost.h"

namespace zrhost {

struct DeliveryRequest {
    std::string command;                      // "deliver", "export": whose lines they are
    std::string scenePath;                    // as given
    std::string exportFolder;                 // native, as given
    std::string site;                         // HOST[:PORT], checked
    std::optional<std::string> login;         // --login
    std::optional<std::string> caCertificate; // --cacert
    bool progress = true;                     // the delivery's monitor drawn
};

// Why --site (or --deliver) and --cacert cannot be taken, or nothing: a site that is no
// HOST[:PORT], a certificate file that is not there.
std::optional<std::string>
deliveryArgumentsProblem(const std::string &siteOption, const std::string &site,
                         const std::optional<std::string> &caCertificate);

// The files the sequence uploads, in its order (host paths): images, objects (no null object),
// the scene, the logs and the job files.
std::vector<std::string> uploadsOf(const exporter::ExportJob &job);

// Delivers the planned job (its log paths set, its package checked). Exit 0 when delivered;
// 1 when the sequence reported a failure, or no credentials are known, in which case the
// sequence is not run.
int deliverPlanned(PlannedExport &plan, const DeliveryRequest &request, Console console);

} // namespace zrhost
