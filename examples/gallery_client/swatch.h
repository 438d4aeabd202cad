// Procedural swatches: the sample data the demo client asks the gallery to show. A swatch is
// made from its index alone, so the client can describe and colour it from its block.
#pragma once

#include <cstdint>

namespace gallery_client {

enum class SwatchPattern : std::int32_t { Gradient, Rings, Checkers };

inline constexpr int SWATCH_CAPTION_LENGTH = 32;

// The data block of one sample, copied back to the client when it is picked.
struct Swatch {
    std::int32_t index;
    SwatchPattern pattern;
    std::int32_t hue;        // degrees, 0 to 359
    unsigned char base[3];   // red, green, blue at full hue
    unsigned char accent[3]; // the complementary colour
    char caption[SWATCH_CAPTION_LENGTH];
};

// Fills the swatch for this index; its look differs from one index to the next.
void makeSwatch(Swatch &swatch, std::int32_t index);

// The swatch's colour at (u, v), both from 0 up to but not including 1.
void swatchColour(const Swatch &swatch, float u, float v, unsigned char *colour);

// "Gradient", "Rings" or "Checkers".
const char *patternName(SwatchPattern pattern);

} // namespace gallery_client
