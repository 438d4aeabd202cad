// The job parameter file and the job page that describe a render job to the delivery site.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exporter {

struct ExportJob;

// Writes jobParamPath and jobPagePath (replacing them). 1 when both were written; 0 when
// either failed, though the page is still written when only the parameter file failed.
std::int32_t writeJobFiles(const ExportJob &job);

// The upload directory as it may stand in the page's unquoted link address: characters that
// would end or break the address become character references.
std::string linkAddress(std::string_view uploadDir);

} // namespace exporter
