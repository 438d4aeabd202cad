// The plan of a job's export, made as the run makes it before anything is written: the folders
// it writes into checked, the scene walked, every destination settled.
#pragma once

#include <optional>
#include <string>

#include "exporter/scan/destination_plan.h"

namespace exporter {

struct ExportJob;

// The first of the folders the export writes into (its scenes, objects, images and logs
// folders) that does not lead inside the export content directory, with backslashes; none when
// every one does. The export folder's own path may pass through links: it is the user's choice.
std::optional<std::string> folderLeadingOut(const ExportJob &job);

// Tells whether the object rewrite would leave an object that is its own destination exactly as
// it stands, by running that rewrite into memory against job.plan as it is being settled, and
// comparing with the object's bytes. No when it cannot tell.
RewriteKeepsBytes rewriteKeepsBytesOf(const ExportJob &job);

// Replaces job.plan with the export's plan: the walk of the host's scene (through the module's
// services) and every destination, once every folder the export writes into was found to lead
// inside the export folder; otherwise only the folder that does not, and nothing listed.
void planJobExport(ExportJob &job);

// The same on the files job.plan lists already: the folders checked, then the plan settled.
void settleJobPlan(ExportJob &job);

} // namespace exporter
