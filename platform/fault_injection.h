// Internal to the platform layer: the pending faults that tests arm with failNthCall.
#pragma once

#include "platform/fault_control.h"

namespace platform::detail {

// Counts one call of op; true when this call is the one a test asked to fail.
bool injectedFault(Operation op);

} // namespace platform::detail
