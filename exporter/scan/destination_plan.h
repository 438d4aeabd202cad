// The last word on where each listed file goes, once the scan has met every source and before
// anything is written.
#pragma once

#include <functional>

#include "exporter/core/export_plan.h"

namespace exporter {

struct JobPaths;

// Whether the object rewrite, run on an object whose destination is its own source, would leave
// that file exactly as it stands. Asked once the images are settled, since the rewrite points
// the object's references at their destinations.
using RewriteKeepsBytes = std::function<bool(const FileNode &object)>;

// Settles the destinations the export writes, keeping the keys and order of the sets:
// - no destination is a file the export reads (compared by identity: device and inode), but
//   for an entry whose destination is its own source, which is left where it is; an entry or
//   the exported scene whose destination is another source goes to the next free numbered
//   name instead;
// - an object is left where it is only when keepsBytes says its rewrite would change none of
//   its bytes; otherwise, or without keepsBytes, it too goes to the next free numbered name that
//   holds no source, so that the scene loads the object as the export writes it;
// - all frames of one sequence carry one numbered prefix, free for every one of them, so the
//   sequence's relocated reference loads exactly its own frames.
// Moved entries and the scene change only their destination (exportNumber, and the
// plan's sceneName and scenePath); every reference and log follows from those. The listings
// of the destination folders it looked into go into the plan, for the export's clean-up; each
// entry is told what stood at its destination (destinationSeen, isOwnDestination), so that the
// writer need not look again.
void planDestinations(ExportPlan &plan, const JobPaths &paths,
                      const RewriteKeepsBytes &keepsBytes = {});

} // namespace exporter
