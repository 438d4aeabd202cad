// The C entry points Host hands out itself (the lookup and the scene save); the service
// tables behind the lookup live beside them in host_services.cpp.
#pragma once

#include <cstdint>

#include "host/zr_report.h"

namespace standin {

class Host;

void *lookupEntry(const char *serviceName, std::int32_t useMode);
std::int32_t writeSceneCopyEntry(const char *path);
// The export report's record for host: its entries reach that host through the context.
ExportReportServices exportReportServicesOf(Host &host);

} // namespace standin
