/*
 * Returns 0 at once, using neither the host nor its arguments.
 */
#include "exporter/core/driver.h"

namespace exporter {

std::int32_t activateExporter(std::int32_t, GlobalLookup, void *, void *) { return 0; }

} // namespace exporter
