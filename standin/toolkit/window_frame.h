// The host's own part of a modal panel's window: below the module's surface, a row with the
// OK and Cancel buttons that the open flags ask for (OPEN_OK_BUTTON, OPEN_CANCEL_BUTTON).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/toolkit/picture.h"
#include "standin/toolkit/records.h"

namespace standin::window {

inline constexpr std::int32_t BUTTON_ROW_HEIGHT = 36;
inline constexpr std::int32_t BUTTON_WIDTH = 64;
inline constexpr std::int32_t BUTTON_GAP = 4;
inline constexpr std::int32_t ROW_MARGIN = 8;

struct HostButton {
    std::string caption; // "OK", "Cancel"
    Box box;             // in the window's coordinates
};

// The buttons of a window this wide whose module surface is this high, right-aligned in the
// row under the surface; none when the flags ask for neither.
std::vector<HostButton> buttonsOf(std::int32_t windowWidth, std::int32_t surfaceHeight,
                                  std::int32_t flags);

// The window as the user sees it: the surface, and under it the button row when the flags ask
// for a button; at least as wide as the buttons need. An empty surface gives an empty window.
Picture framed(const Picture &surface, std::int32_t flags);

} // namespace standin::window
