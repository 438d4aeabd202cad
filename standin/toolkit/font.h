// The font the headless toolkit draws every panel text in: DejaVu Sans from Debian's
// fonts-dejavu-core, rasterized by FreeType at one pixel size that fits the layout's cells
// (labels are measured as 6 pixels a character).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace standin::text {

// Where the package puts the font; panels use no configured path.
inline constexpr const char *FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char *FONT_PACKAGE = "fonts-dejavu-core";
inline constexpr std::int32_t FONT_PIXEL_SIZE = 10;

// One rendered character: an 8-bit coverage bitmap placed relative to the pen on the baseline.
struct Glyph {
    std::int32_t left = 0;  // bitmap's left edge, right of the pen
    std::int32_t top = 0;   // bitmap's top row, above the baseline
    std::int32_t width = 0; // bitmap columns
    std::int32_t rows = 0;
    std::int32_t advance = 0; // pen step to the next character, whole pixels
    std::vector<std::uint8_t> coverage;
};

class Font {
public:
    // Loads the font file at this pixel size; failed() and problem() tell how it went.
    Font(const std::string &path, std::int32_t pixelSize);
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    bool failed() const { return !problem_.empty(); }
    const std::string &problem() const { return problem_; }

    // Pixels above and below the baseline that the font's lines take.
    std::int32_t ascent() const { return ascent_; }
    std::int32_t descent() const { return descent_; }

    // Rendered once and kept; a character the font lacks gives its "missing" glyph.
    const Glyph &glyph(char32_t character);

private:
    struct FreeType;
    std::unique_ptr<FreeType> freeType_;
    std::string problem_;
    std::int32_t ascent_ = 0;
    std::int32_t descent_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

// The panels' font, loaded on first use; null when it could not be loaded.
Font *panelFont();
// Why panelFont() is null, as a message for the user; empty when it loaded.
std::string panelFontProblem();

} // namespace standin::text
