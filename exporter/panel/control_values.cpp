/*
 * Writes an optional text into a control's value attribute.
 */
#include "exporter/panel/control_values.h"

namespace exporter {

void writeText(ControlRecord *control, const Text &text) {
    panelkit::writeText(control, CA_VALUE, textOr(text));
}

} // namespace exporter
