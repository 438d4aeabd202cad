// Internal to the platform layer: the pending faults that tests arm with failNthCall.
#pragma once

#include "platform/fault_control.h"

namespace platform::detail {

// Counts one call of op; true when this call is the one a test asked to fail.
bool injectedFault(Operation op);

// Runs the hook a test installed with runBetweenChunks, if any.
void betweenChunks();

} // namespace platform::detail
