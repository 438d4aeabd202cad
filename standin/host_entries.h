// The C entry points Host hands out itself (the lookup and the scene save); the service
// tables behind the lookup live beside them in host_services.cpp.
#pragma once

#include <cstdint>

namespace standin {

void *lookupEntry(const char *serviceName, std::int32_t useMode);
std::int32_t writeSceneCopyEntry(const char *path);

} // namespace standin
