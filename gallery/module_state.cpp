/*
 * Holds the one ModuleState in a function-local static, built on the first call.
 */
#include "gallery/module_state.h"

namespace gallery {

ModuleState &moduleState() {
    static ModuleState state;
    return state;
}

} // namespace gallery
