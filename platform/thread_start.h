// Starting a thread for work spread over threads, through the same seam as the platform's system
// calls (system_calls.h): direct in the product, a fault a test can arm in zr_platform_seamed.
#pragma once

#include <thread>
#include <utility>

namespace platform::sys {

#ifdef ZR_SYSCALL_SEAM
// Throws std::system_error, as std::thread does when the system refuses a thread, when a test
// armed a fault for this start.
void checkThreadStart();
#else
inline void checkThreadStart() {}
#endif

// A thread running work, started as std::thread starts one.
template <typename Work> std::thread startThread(Work &&work) {
    checkThreadStart();
    return std::thread(std::forward<Work>(work));
}

} // namespace platform::sys
