/*
 * Keeps one state record, built on the first call and shared by all callers.
 */
#include "exporter/core/module_state.h"

namespace exporter {

ModuleState &moduleState() {
    static ModuleState state;
    return state;
}

} // namespace exporter
