/*
 * Derives a swatch's pattern and two opposite colours from its index, then blends those colours at
 * a given point. makeSwatch must fill the record before swatchColour reads it, since the pattern
 * picks the blend formula and the base and accent bytes are its end points. Nothing is kept
 * outside the caller's record.
 */
#include "examples/gallery_client/swatch.h"

#include <cmath>
#include <cstdio>

namespace gallery_client {
namespace {

// A fully saturated colour of this hue, from the six sectors of the colour wheel.
void hueColour(std::int32_t hue, unsigned char *rgb) {
    // The hue must be 0 to 359, or the sector would index outside the table. Hue 90 gives sector
    // 1, rising 127 and falling 128, so the colour is 128, 255, 0.
    const std::int32_t sector = hue / 60;
    const auto rising = static_cast<unsigned char>((hue % 60) * 255 / 60);
    const auto falling = static_cast<unsigned char>(255 - rising);
    const unsigned char table[6][3] = {
        {255, rising, 0},  {falling, 255, 0}, {0, 255, rising},
        {0, falling, 255}, {rising, 0, 255},  {255, 0, falling},
    };
    for (int channel = 0; channel < 3; ++channel) {
        rgb[channel] = table[sector][channel];
    }
}

unsigned char mix(unsigned char from, unsigned char to, float amount) {
    return static_cast<unsigned char>(static_cast<float>(from) +
                                      (static_cast<float>(to) - static_cast<float>(from)) * amount);
}

} // namespace

void makeSwatch(Swatch &swatch, std::int32_t index) {
    swatch.index = index;
    swatch.pattern = static_cast<SwatchPattern>(index % 3);
    // A step of 47 degrees walks the colour wheel without repeating soon.
    swatch.hue = static_cast<std::int32_t>((static_cast<std::int64_t>(index) * 47) % 360);
    hueColour(swatch.hue, swatch.base);
    // The modulo wraps the opposite hue: index 4 has hue 188, so its accent uses 368 % 360 = 8.
    hueColour((swatch.hue + 180) % 360, swatch.accent);
    std::snprintf(swatch.caption, sizeof swatch.caption, "Swatch %d", static_cast<int>(index));
}

void swatchColour(const Swatch &swatch, float u, float v, unsigned char *colour) {
    float amount = 0.0f;
    switch (swatch.pattern) {
    case SwatchPattern::Gradient: amount = (u + v) * 0.5f; break;
    case SwatchPattern::Rings: {
        const float du = u - 0.5f;
        const float dv = v - 0.5f;
        const float distance = std::sqrt(du * du + dv * dv);
        // The cosine is scaled into 0 to 1, so the centre is pure accent.
        amount = 0.5f + 0.5f * std::cos(distance * 40.0f);
        break;
    }
    case SwatchPattern::Checkers:
        // Point (0.3, 0.6) falls in cells 2 and 4; their even sum selects base.
        amount = ((static_cast<int>(u * 8.0f) + static_cast<int>(v * 8.0f)) % 2 == 0) ? 0.0f : 1.0f;
        break;
    }
    for (int channel = 0; channel < 3; ++channel) {
        colour[channel] = mix(swatch.base[channel], swatch.accent[channel], amount);
    }
}

const char *patternName(SwatchPattern pattern) {
    switch (pattern) {
    case SwatchPattern::Gradient: return "Gradient";
    case SwatchPattern::Rings: return "Rings";
    case SwatchPattern::Checkers: return "Checkers";
    }
    return "";
}

} // namespace gallery_client
