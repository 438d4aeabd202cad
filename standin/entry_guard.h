// Every function the stand-in host hands a module (services, toolkit, raster library) runs its
// body through guardEntry: the module's frames may not expect an exception, so one reaching
// them could end the process. The entry answers its failure value instead, as a host that
// could not serve the call would.
#pragma once

#include <type_traits>

namespace standin {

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

} // namespace standin
