#include "standin/verify/scene_lines.h"

#include <algorithm>
#include <array>

#include "host/zr_services.h"

namespace standin {

namespace {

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
    return keyword.starts_with("BGImage") || keyword.starts_with("TextureImage");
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
    if (end == std::string_view::npos || end + 1 == cut.size()) {
        return false;
    }
    const std::string_view keyword = cut.substr(start, end - start);
    if (keyword.starts_with("Plugin")) {
        return false;
    }
    const bool image = isImageKeyword(keyword);
    if (!image && !keyword.starts_with("LoadObject")) {
        return false;
    }
    const std::string_view kept = image ? suffix : std::string_view();
    if (exported.size() <= keyword.size() + 1 + kept.size() || !exported.starts_with(keyword) ||
        exported[keyword.size()] != ' ' || !exported.ends_with(kept)) {
        return false;
    }
    const std::string_view reference =
        exported.substr(keyword.size() + 1, exported.size() - keyword.size() - 1 - kept.size());
    return holdsOnlySuffixesOf(reference, cut.substr(end + 1));
}

LineLoad loadOf(std::string_view line) {
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) {
        return {};
    }
    const std::string_view keyword = line.substr(0, blank);
    std::string_view reference = line.substr(blank);
    reference.remove_prefix(std::min(reference.find_first_not_of(' '), reference.size()));
    if (reference.empty()) {
        return {};
    }
    if (keyword == "LoadObject") {
        return {LineLoad::Kind::Object, reference};
    }
    if (keyword == "BGImage" || keyword == "TextureImage") {
        return {LineLoad::Kind::Image, reference};
    }
    return {};
}

} // namespace standin
