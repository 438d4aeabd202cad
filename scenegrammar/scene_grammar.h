// One scene line as the export and the stand-in host both read it: a keyword, its argument and
// the suffix that tells an image's kind. The export's scene rewrite, zrhost's scene reader and
// its warnings take every line apart here, so the two sides cannot come to read a line apart.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/zr_scene_format.h"

namespace scenegrammar {

inline constexpr std::string_view LOAD_OBJECT = ZR_LOAD_OBJECT_KEYWORD;
inline constexpr std::string_view NULL_OBJECT = ZR_NULL_OBJECT_KEYWORD;
inline constexpr std::string_view BG_IMAGE = ZR_BG_IMAGE_KEYWORD;
inline constexpr std::string_view TEXTURE_IMAGE = ZR_TEXTURE_IMAGE_KEYWORD;
inline constexpr std::string_view FRAME_RANGE = ZR_FRAME_RANGE_KEYWORD;
inline constexpr std::string_view PLUGIN = ZR_PLUGIN_KEYWORD;

inline constexpr std::string_view SEQUENCE_SUFFIX = ZR_SEQUENCE_SUFFIX;
inline constexpr std::string_view CLIP_SUFFIX = ZR_CLIP_SUFFIX;
inline constexpr std::array<std::string_view, 2> SUFFIXES{SEQUENCE_SUFFIX, CLIP_SUFFIX};

// The keywords the host acts on, in the order a near miss is held against them.
inline constexpr std::array<std::string_view, 5> HOST_KEYWORDS{LOAD_OBJECT, NULL_OBJECT, BG_IMAGE,
                                                               TEXTURE_IMAGE, FRAME_RANGE};

// A text cut at its suffix: the first " (sequence)" in it, else the first " (clip)".
struct SuffixCut {
    std::string_view text;   // up to the suffix; all of it when there is none
    std::string_view suffix; // empty when there is none
    std::string_view after;  // what follows the suffix
};
SuffixCut cutAtSuffix(std::string_view text);

// A line taken apart. Only blanks (' ') separate; the line is cut at its suffix first, so a
// keyword and an argument are read from the text before it.
struct SceneLine {
    // The first word after any leading blanks; empty for a line of blanks.
    std::string_view keyword;
    // What follows the keyword and the one blank that ends it, up to the suffix: more blanks
    // are part of it. Empty when nothing does.
    std::string_view argument;
    // The suffix the line was cut at, or empty.
    std::string_view suffix;
    // All of the line after the keyword, from the blank that ends it, suffix and all; empty
    // when no blank follows the keyword.
    std::string_view tail;
};
SceneLine parseSceneLine(std::string_view line);

// What the host reads as a keyword's argument: the tail without its leading blanks.
std::string_view hostArgument(const SceneLine &line);

// The two rules a keyword is recognised by; both are case-sensitive.
// The export's: a keyword is `known` when it begins with it ("LoadObjectLayer" loads an object).
bool exportReadsAs(std::string_view keyword, std::string_view known);
// The host's: a keyword is `known` when it is exactly that.
bool hostReadsAs(std::string_view keyword, std::string_view known);

enum class LineKind { Other, Plugin, Image, Object, NullObject, FrameRange };

// What the export makes of a keyword, by exportReadsAs, tested in this order: Plugin, Image
// ("BGImage", "TextureImage"), Object; Other for any other.
LineKind exportKindOf(std::string_view keyword);
// What the host makes of a keyword, by hostReadsAs: Object, NullObject, Image, FrameRange;
// Other for any other, "Plugin" among them (the host keeps such a line as it is).
LineKind hostKindOf(std::string_view keyword);

} // namespace scenegrammar
