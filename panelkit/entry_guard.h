// The one guard of the C boundary, on both of its sides. Every function the host calls into a
// module, and every function the stand-in host hands a module (services, toolkit, raster
// library), runs its body through guardEntry: the caller's frames are C, so an exception that
// reached them would end the process. The entry answers its failure value instead, as a callee
// that could not serve the call would.
#pragma once

#include <type_traits>

namespace panelkit {

template <typename Body>
std::invoke_result_t<Body> guardEntry(std::invoke_result_t<Body> failure, Body &&body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// For entries that answer nothing.
template <typename Body> void guardEntry(Body &&body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

} // namespace panelkit
