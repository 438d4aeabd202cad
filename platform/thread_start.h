// Starting a thread for work spread over threads, through the same seam as the platform's system
// calls (system_calls.h): direct in the product (thread_start.cpp), a start a test can make fail
// in zr_platform_seamed.
#pragma once

#include <functional>
#include <thread>

namespace platform::sys {

// A thread running work, started as std::thread starts one: throws std::system_error when the
// system refuses a thread.
std::thread startThread(std::function<void()> work);

} // namespace platform::sys
