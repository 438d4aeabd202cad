/*
 * Judges single scene lines in two independent ways. isRewriteOf cuts the original at its suffix,
 * splits off the keyword and checks that the exported line is built from the same parts around
 * some reference. loadOf leaves the parsing to scenegrammar and reduces the result to an object,
 * an image or nothing.
 */
#include "standin/verify/scene_lines.h"

#include <algorithm>
#include <array>

#include "host/zr_scene_format.h"
#include "scenegrammar/scene_grammar.h"

namespace standin {

namespace {

// The order decides the cut: "c.tga (clip) (sequence)" is cut at " (sequence)", although " (clip)"
// comes first.
constexpr std::array<std::string_view, 2> SUFFIXES = {ZR_SEQUENCE_SUFFIX, ZR_CLIP_SUFFIX};

struct CutLine {
    std::string_view text;   // up to the suffix
    std::string_view suffix; // empty when there is none
};

// The rewrite cuts at the first " (sequence)", else at the first " (clip)".
CutLine cutAtSuffix(std::string_view line) {
    for (const std::string_view suffix : SUFFIXES) {
        if (const auto at = line.find(suffix); at != std::string_view::npos) {
            return {line.substr(0, at), suffix};
        }
    }
    return {line, {}};
}

// A relocated reference is the argument's file name in the export: it may hold a suffix the
// argument held before its cut (" (clip)" before a " (sequence)"), and no other.
bool holdsOnlySuffixesOf(std::string_view reference, std::string_view argument) {
    return std::none_of(SUFFIXES.begin(), SUFFIXES.end(), [&](std::string_view suffix) {
        return reference.find(suffix) != std::string_view::npos &&
               argument.find(suffix) == std::string_view::npos;
    });
}

bool isImageKeyword(std::string_view keyword) {
    return keyword.starts_with(ZR_BG_IMAGE_KEYWORD) ||
           keyword.starts_with(ZR_TEXTURE_IMAGE_KEYWORD);
}

} // namespace

bool isRewriteOf(std::string_view exported, std::string_view original) {
    if (exported == original) {
        return true;
    }
    const auto [cut, suffix] = cutAtSuffix(original);
    const std::size_t start = cut.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return exported.empty();
    }
    const std::size_t end = cut.find(' ', start);
    // A keyword without an argument is not rewritten, so only the equality tested at the top could
    // have accepted it.
    if (end == std::string_view::npos || end + 1 == cut.size()) {
        return false;
    }
    const std::string_view keyword = cut.substr(start, end - start);
    if (keyword.starts_with(ZR_PLUGIN_KEYWORD)) {
        return false;
    }
    const bool image = isImageKeyword(keyword);
    if (!image && !keyword.starts_with(ZR_LOAD_OBJECT_KEYWORD)) {
        return false;
    }
    const std::string_view kept = image ? suffix : std::string_view();
    // The length test comes first: it keeps the index below in range and demands a reference of at
    // least one byte. "BGImage (clip)" has 14 bytes where more than 15 are needed, so one blank
    // cannot serve as both separator and start of the suffix.
    if (exported.size() <= keyword.size() + 1 + kept.size() || !exported.starts_with(keyword) ||
        exported[keyword.size()] != ' ' || !exported.ends_with(kept)) {
        return false;
    }
    const std::string_view reference =
        exported.substr(keyword.size() + 1, exported.size() - keyword.size() - 1 - kept.size());
    // This also refuses a suffix left on an object line: for "LoadObject a (clip)" the argument is
    // "a", so a reference "b (clip)" fails.
    return holdsOnlySuffixesOf(reference, cut.substr(end + 1));
}

LineLoad loadOf(std::string_view line) {
    const scenegrammar::SceneLine parsed = scenegrammar::parseSceneLine(line);
    const std::string_view reference = scenegrammar::hostArgument(parsed);
    // Without an argument the line loads nothing, whatever its keyword.
    if (reference.empty()) {
        return {};
    }
    switch (scenegrammar::hostKindOf(parsed.keyword)) {
    case scenegrammar::LineKind::Object: return {LineLoad::Kind::Object, reference};
    case scenegrammar::LineKind::Image: return {LineLoad::Kind::Image, reference};
    case scenegrammar::LineKind::Other:
    case scenegrammar::LineKind::Plugin:
    case scenegrammar::LineKind::NullObject:
    case scenegrammar::LineKind::FrameRange: break;
    }
    return {};
}

} // namespace standin
