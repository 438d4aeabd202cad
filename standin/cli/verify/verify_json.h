// zrhost verify --json: what verify finds as one document, each finding a record with its
// place, and the counts its summary line gives.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "standin/verify/verify.h"

namespace zrhost {

// {"format", "scene", "content", "counts": {"unresolved"}, "unresolved": [{"kind", "reference",
// "object", "frame", "problem"}]}, "object" and "frame" null where they do not apply.
void printUnresolvedJson(const std::string &scenePath, const std::string &content,
                         const std::vector<standin::UnresolvedReference> &unresolved,
                         std::ostream &out);

// {"format", "scene", "original", "counts": {"pairs", "bytesEqual", "differences", "outside",
// "missingInBoth", "passed"}, "findings": [{"line", "inOriginal", "text"}]}: each finding at the
// exported scene's line it is about, or the original's for a line the export dropped.
void printComparisonJson(const std::string &scenePath, const std::string &originalPath,
                         const standin::OriginalComparison &comparison, std::ostream &out);

} // namespace zrhost
