// Stops every thread of the process but the caller's, for good: a module's helper threads go on
// writing files while the host decides to end the run, and a count of what was written is only
// true once nothing else can write.
#pragma once

namespace zrhost {

// Returns once every other thread is held in a signal handler that never returns. What the
// caller does after it must not allocate: a held thread may hold the allocator's lock.
void haltOtherThreads();

} // namespace zrhost
