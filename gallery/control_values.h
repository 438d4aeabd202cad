// Reading and writing control attributes of the gallery's controls.
#pragma once

#include "panelkit/control_values.h"

namespace gallery {

using panelkit::readInteger;
using panelkit::readPixels;
using panelkit::writeInteger;
using panelkit::writePointer;
using panelkit::writeText;

} // namespace gallery
