/*
 * Moves the work into a new std::thread, which the caller must join or detach.
 */
#include "platform/thread_start.h"

#include <utility>

namespace platform::sys {

std::thread startThread(std::function<void()> work) { return std::thread(std::move(work)); }

} // namespace platform::sys
