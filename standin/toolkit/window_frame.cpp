/*
 * Puts a row of host buttons under a module's picture. buttonsOf and framed both derive their
 * captions from the flags through captionsOf, so the width reserved for the row and the boxes
 * placed in it agree on the number of buttons. framed builds a larger picture, copies the surface
 * into its top left corner, then paints each box that buttonsOf returns.
 */
#include "standin/toolkit/window_frame.h"

#include <algorithm>

#include "host/zr_panels.h"
#include "standin/toolkit/painter.h"
#include "standin/toolkit/text_painter.h"
#include "standin/toolkit/toolkit.h"

namespace standin::window {

namespace {

std::vector<std::string> captionsOf(std::int32_t flags) {
    std::vector<std::string> captions;
    if ((flags & OPEN_OK_BUTTON) != 0) {
        captions.emplace_back("OK");
    }
    if ((flags & OPEN_CANCEL_BUTTON) != 0) {
        captions.emplace_back("Cancel");
    }
    return captions;
}

// Two buttons need 16 + 128 + 4 = 148 and one needs 16 + 64 = 80. The max stops an empty row from
// subtracting a gap.
std::int32_t rowWidth(std::size_t buttons) {
    const auto count = static_cast<std::int32_t>(buttons);
    return 2 * ROW_MARGIN + count * BUTTON_WIDTH + std::max(0, count - 1) * BUTTON_GAP;
}

} // namespace

std::vector<HostButton> buttonsOf(std::int32_t windowWidth, std::int32_t surfaceHeight,
                                  std::int32_t flags) {
    std::vector<HostButton> buttons;
    const std::vector<std::string> captions = captionsOf(flags);
    // In a window 200 wide, two buttons start at 200 - 148 + 8 = 60 and 128; the second ends at
    // 192, which leaves ROW_MARGIN on the right.
    std::int32_t left = windowWidth - rowWidth(captions.size()) + ROW_MARGIN;
    const std::int32_t top = surfaceHeight + (BUTTON_ROW_HEIGHT - placement::BUTTON_HEIGHT) / 2;
    for (const std::string &caption : captions) {
        buttons.push_back({caption, Box{left, top, BUTTON_WIDTH, placement::BUTTON_HEIGHT}});
        left += BUTTON_WIDTH + BUTTON_GAP;
    }
    return buttons;
}

Picture framed(const Picture &surface, std::int32_t flags) {
    const std::vector<std::string> captions = captionsOf(flags);
    if (surface.empty() || captions.empty()) {
        return surface;
    }
    Picture window;
    window.width = std::max(surface.width, rowWidth(captions.size()));
    window.height = surface.height + BUTTON_ROW_HEIGHT;
    // The window can be wider than the surface, so rows are copied one by one and the strip to
    // their right keeps this background.
    window.pixels.assign(static_cast<std::size_t>(window.width) * window.height,
                         palette::BACKGROUND);
    for (std::int32_t y = 0; y < surface.height; ++y) {
        std::copy_n(surface.pixels.begin() + static_cast<std::ptrdiff_t>(y) * surface.width,
                    surface.width,
                    window.pixels.begin() + static_cast<std::ptrdiff_t>(y) * window.width);
    }
    // The canvas borrows the window's pixels, so the vector must not be resized while painting
    // goes on.
    ZrSurface canvas{window.width, window.height, window.pixels.data()};
    painter::border(&canvas, BORDER_SEPARATOR, Box{2, surface.height, window.width - 4, 0});
    for (const HostButton &button : buttonsOf(window.width, surface.height, flags)) {
        painter::fill(&canvas, button.box, palette::BUTTON);
        painter::frame(&canvas, button.box, palette::CONTROL_FRAME);
        painter::text(&canvas, button.caption,
                      Box{button.box.left + 2, button.box.top + 2, button.box.width - 4,
                          button.box.height - 4},
                      painter::Align::Centre, palette::TEXT);
    }
    return window;
}

} // namespace standin::window
