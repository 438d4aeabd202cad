/*
 * Loads one font face through FreeType and hands out grey coverage bitmaps with their pen metrics,
 * each rendered on first request and cached by character. Construction reports trouble through
 * problem_, which failed() tests, so a Font always exists but may be unusable. panelFont and
 * panelFontProblem ask the same static Font, so both speak of one load attempt.
 */
#include "standin/toolkit/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace standin::text {

struct Font::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // The face must go first, because closing the library releases its faces as well. Both are
    // tested, since the constructor can stop after either step.
    ~FreeType() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

Font::Font(const std::string &path, std::int32_t pixelSize)
    : freeType_(std::make_unique<FreeType>()) {
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    if (!std::filesystem::is_regular_file(path, error)) {
        problem_ = "the panel font " + path + " is missing (install the Debian package " +
                   FONT_PACKAGE + ")";
        return;
    }
    if (FT_Init_FreeType(&freeType_->library) != 0) {
        problem_ = "FreeType could not be started";
        return;
    }
    if (FT_New_Face(freeType_->library, path.c_str(), 0, &freeType_->face) != 0 ||
        FT_Set_Pixel_Sizes(freeType_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        problem_ = "the panel font " + path + " could not be read";
        return;
    }
    // Metrics are 26.6 fixed point.
    ascent_ = static_cast<std::int32_t>((freeType_->face->size->metrics.ascender + 63) >> 6);
    // FreeType's descender is negative below the baseline, so it is negated, then rounded up: -150
    // gives (150 + 63) >> 6 = 3 pixels.
    descent_ = static_cast<std::int32_t>((-freeType_->face->size->metrics.descender + 63) >> 6);
}

// Defined here because unique_ptr can delete FreeType only where that type is complete.
Font::~Font() = default;

const Glyph &Font::glyph(char32_t character) {
    if (const auto found = glyphs_.find(character); found != glyphs_.end()) {
        return found->second;
    }
    // The entry is made before rendering, so a character that fails stays cached as an empty
    // glyph. References into a std::map survive later insertions.
    Glyph &made = glyphs_[character];
    if (failed()) {
        return made;
    }
    FT_Face face = freeType_->face;
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        return made;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bitmap = slot->bitmap;
    made.left = slot->bitmap_left;
    made.top = slot->bitmap_top;
    // Rounds to the nearest pixel: 400 gives (400 + 32) >> 6 = 6.
    made.advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return made; // only the advance: the rendering mode asked for always gives grey
    }
    made.width = static_cast<std::int32_t>(bitmap.width);
    made.rows = static_cast<std::int32_t>(bitmap.rows);
    made.coverage.resize(static_cast<std::size_t>(made.width) * made.rows);
    for (std::int32_t row = 0; row < made.rows; ++row) {
        // FreeType's rows lie pitch bytes apart, which can exceed the width, so they are copied
        // singly into the tightly packed coverage.
        const unsigned char *source =
            bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy_n(source, made.width,
                    made.coverage.begin() + static_cast<std::ptrdiff_t>(row) * made.width);
    }
    return made;
}

namespace {

Font &loadedPanelFont() {
    static Font font(FONT_PATH, FONT_PIXEL_SIZE);
    return font;
}

} // namespace

Font *panelFont() {
    Font &font = loadedPanelFont();
    return font.failed() ? nullptr : &font;
}

std::string panelFontProblem() { return loadedPanelFont().problem(); }

} // namespace standin::text
