// The exporter's activation: one complete export run of the scene loaded in the host.
#pragma once

#include <cstdint>

#include "host/zr_module.h"

namespace exporter {

// Returns 0 on every path.
std::int32_t activateExporter(std::int32_t version, GlobalLookup lookup, void *hostLocal,
                              void *serverData);

} // namespace exporter
