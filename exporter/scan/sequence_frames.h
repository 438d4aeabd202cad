// A numbered sequence as the host reports it: frame by frame, each frame's path being the
// sequence's own reference with the frame number, at least three digits, before the extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exporter {

// The sequence's own reference (without suffix) from the path of its frame `frame`:
// "A/clouds001.tga" at frame 1 gives "A/clouds.tga", "A/shot2001.tga" gives "A/shot2.tga".
// A frame numbered otherwise loses all the digits that end its name.
std::string sequenceReferenceOf(std::string_view framePath, std::int32_t frame);

} // namespace exporter
