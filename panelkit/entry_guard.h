// Every function the host calls into a module runs its body through guardEntry: the host's
// frames are C, so an exception that reached them would end the host's process. The entry
// answers its failure value instead.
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
