// Makes one allocation of this program fail: the nth operator new from arming on throws
// std::bad_alloc.
#pragma once

namespace testsupport {

void failAllocation(long nth);
// True when the armed allocation has failed; disarms.
bool disarmAllocationFailure();

} // namespace testsupport
