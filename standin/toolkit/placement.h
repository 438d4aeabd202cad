// Default placement of a new control (see toolkit.h for the rules).
#pragma once

#include "standin/toolkit/records.h"

namespace standin {

// Sets the label width, the outer box and the field box of a control whose type, label and
// shape are filled in; `previous` is the control added before it on the panel, or null.
void placeNewControl(ControlState &control, const ControlState *previous);

// True for a control whose label stands on its own row above its field (a labelled list box).
bool labelAbove(const ControlState &control);

} // namespace standin
