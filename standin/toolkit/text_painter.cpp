/*
 * Draws and measures single lines of text with the panel font. Both paths decode the bytes through
 * characters and add up the same glyph advances, so alignment matches what is drawn. text cuts the
 * cell to the surface once, and drawGlyph tests each pixel against that clip before blending it
 * in.
 */
#include "standin/toolkit/text_painter.h"

#include <algorithm>
#include <string>

#include "standin/toolkit/font.h"

namespace standin::painter {

namespace {

// Panel texts are UTF-8 where they are valid UTF-8; any other byte is taken as Latin-1, the
// host platform's usual single-byte text.
std::u32string characters(std::string_view text) {
    std::u32string decoded;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // 0x80 to 0xC1 cannot start a UTF-8 sequence, so these bytes get length 1 and are taken as
        // Latin-1. Leads from 0xF5 up get length 4 here but are refused by the check below.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        // The mask strips the length bits from the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and
        // adding the next six bits gives (3 << 6) | 0x29 = 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // The length is compared with the bytes left before the loop reads ahead, so a sequence
        // cut off at the end is not read past the text.
        bool valid = length == 1 || (lead < 0xF5 && length <= text.size() - i);
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            // Only the lead byte is used up; the bytes after it are decoded afresh and may start a
            // valid sequence themselves.
            decoded.push_back(lead);
            ++i;
            continue;
        }
        decoded.push_back(code);
        i += length;
    }
    return decoded;
}

std::uint32_t blend(std::uint32_t under, std::uint32_t colour, std::uint32_t coverage) {
    std::uint32_t mixed = 0;
    for (const std::uint32_t shift : {16u, 8u, 0u}) {
        const std::uint32_t from = (under >> shift) & 0xFF;
        const std::uint32_t to = (colour >> shift) & 0xFF;
        // Adding 127 rounds to nearest instead of down. Coverage 0 returns the old channel exactly
        // and 255 the new one; 0 towards 255 at coverage 128 gives 32767 / 255 = 128.
        const std::uint32_t channel = (from * (255 - coverage) + to * coverage + 127) / 255;
        mixed |= channel << shift;
    }
    return mixed;
}

// The part of the cell that lies on the surface.
Box visiblePart(const ZrSurface &surface, const Box &cell) {
    // Sums are made in 64 bits so that a cell near the 32-bit limit cannot overflow. A cell at
    // left -5 with width 20 becomes left 0, width 15.
    const std::int64_t left = std::max<std::int64_t>(cell.left, 0);
    const std::int64_t top = std::max<std::int64_t>(cell.top, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{cell.left} + cell.width, surface.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{cell.top} + cell.height, surface.height);
    if (right <= left || bottom <= top) {
        return {};
    }
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

void drawGlyph(ZrSurface &surface, const text::Glyph &glyph, std::int64_t penX,
               std::int64_t baseline, const Box &clip, std::uint32_t colour) {
    for (std::int32_t row = 0; row < glyph.rows; ++row) {
        // glyph.top counts rows up from the baseline: with baseline 20 and top 9, row 0 lands on y
        // 11.
        const std::int64_t y = baseline - glyph.top + row;
        if (y < clip.top || y >= clip.bottom()) {
            continue;
        }
        for (std::int32_t column = 0; column < glyph.width; ++column) {
            const std::int64_t x = penX + glyph.left + column;
            const std::uint32_t coverage =
                glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
            if (coverage == 0 || x < clip.left || x >= clip.right()) {
                continue;
            }
            // The clip lies within the surface, so the tests above also keep this index inside the
            // pixel array.
            std::uint32_t &pixel = surface.pixels[y * surface.width + x];
            pixel = blend(pixel, colour, coverage);
        }
    }
}

} // namespace

std::int32_t textWidth(std::string_view line) {
    text::Font *font = text::panelFont();
    if (font == nullptr) {
        return 0;
    }
    std::int64_t width = 0;
    for (const char32_t character : characters(line)) {
        width += font->glyph(character).advance;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
}

void text(ZrSurface *surface, std::string_view line, const Box &cell, Align align,
          std::uint32_t colour) {
    text::Font *font = text::panelFont();
    if (font == nullptr || surface == nullptr || surface->pixels == nullptr || line.empty()) {
        return;
    }
    const Box clip = visiblePart(*surface, cell);
    // visiblePart returns an all-zero box when nothing shows, so testing the width covers the
    // height too.
    if (clip.width == 0) {
        return;
    }
    const std::int32_t width = textWidth(line);
    // The pen starts from the cell, not the clip, so text in a cell partly off the surface keeps
    // its place and is merely cut.
    std::int64_t penX = cell.left;
    if (width <= cell.width && align == Align::Centre) {
        penX += (cell.width - width) / 2;
    } else if (width <= cell.width && align == Align::Right) {
        penX += cell.width - width;
    }
    const std::int32_t lineHeight = font->ascent() + font->descent();
    // For a cell 20 high, ascent 11 and descent 3, the baseline is 3 + 11 = 14 below the cell's
    // top. A line taller than the cell starts above it and is clipped.
    const std::int64_t baseline =
        std::int64_t{cell.top} + (cell.height - lineHeight) / 2 + font->ascent();
    for (const char32_t character : characters(line)) {
        // Glyphs left of the clip are still walked, because their advances position the later
        // ones; past the right edge the loop can stop.
        if (penX >= clip.right()) {
            break;
        }
        const text::Glyph &glyph = font->glyph(character);
        drawGlyph(*surface, glyph, penX, baseline, clip, colour);
        penX += glyph.advance;
    }
}

} // namespace standin::painter
