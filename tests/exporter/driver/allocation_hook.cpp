// The replaced operator new and delete of the allocation failure tests. They live apart from
// the tests so that the compiler does not pair up inlined allocations and frees.
#include "tests/exporter/driver/allocation_hook.h"

#include <cstdlib>
#include <new>

namespace {
long g_allocationsLeft = 0; // 0: disarmed
} // namespace

void *operator new(std::size_t size) {
    if (g_allocationsLeft > 0 && --g_allocationsLeft == 0) {
        throw std::bad_alloc();
    }
    if (void *memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void *memory) noexcept { std::free(memory); }
void operator delete(void *memory, std::size_t) noexcept { std::free(memory); }

namespace testsupport {

void failAllocation(long nth) { g_allocationsLeft = nth; }

bool disarmAllocationFailure() {
    const bool failed = g_allocationsLeft == 0;
    g_allocationsLeft = 0;
    return failed;
}

} // namespace testsupport
