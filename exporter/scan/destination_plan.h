// The last word on where each listed file goes, once the scan has met every source and before
// anything is written.
#pragma once

#include <functional>
#include <optional>

#include "exporter/core/export_plan.h"
#include "platform/platform.h"

namespace exporter {

struct JobPaths;

// Told of each look at a destination, as it is made: the entry, its kind and what stood at the
// name (nothing: no file there, as the look or the folder's listing showed). An entry's last
// look is at its final destination.
using DestinationLooked =
    std::function<void(const FileNode &, FileKind, const std::optional<platform::NamedFile> &)>;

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
// writer need not look again; looked, when given, is told too.
void planDestinations(ExportPlan &plan, const JobPaths &paths, const DestinationLooked &looked = {},
                      const RewriteKeepsBytes &keepsBytes = {});

} // namespace exporter
