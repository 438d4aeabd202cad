/*
 * Takes a scene line apart into views and sorts its keyword into a LineKind, once by the export's
 * prefix rule and once by the host's exact rule. Parsing cuts at the suffix first and finds the
 * words in what is left. Nothing is copied, so the line's characters must outlive every part taken
 * from it.
 */
#include "scenegrammar/scene_grammar.h"

#include <algorithm>

namespace scenegrammar {

SuffixCut cutAtSuffix(std::string_view text) {
    // The order of SUFFIXES decides, not the place in the text: "a (clip) b (sequence)" is cut at
    // " (sequence)", leaving "a (clip) b" as its text.
    for (const std::string_view suffix : SUFFIXES) {
        if (const std::size_t at = text.find(suffix); at != std::string_view::npos) {
            return {text.substr(0, at), text.substr(at, suffix.size()),
                    text.substr(at + suffix.size())};
        }
    }
    return {text, {}, {}};
}

SceneLine parseSceneLine(std::string_view line) {
    const SuffixCut cut = cutAtSuffix(line);
    const std::size_t start = cut.text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {{}, {}, cut.suffix, {}};
    }
    // The text before the suffix begins where the line does, so end is an index into both. For "
    // BGImage a.png (clip)", start is 2 and end 9: the argument is "a.png" and the tail " a.png
    // (clip)". Without a blank after the keyword, find gives npos, which min brings down to the
    // size.
    const std::size_t end = std::min(cut.text.find(' ', start), cut.text.size());
    SceneLine parsed{cut.text.substr(start, end - start), {}, cut.suffix, line.substr(end)};
    if (end < cut.text.size()) {
        parsed.argument = cut.text.substr(end + 1);
    }
    return parsed;
}

std::string_view hostArgument(const SceneLine &line) {
    const std::size_t start = line.tail.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : line.tail.substr(start);
}

bool exportReadsAs(std::string_view keyword, std::string_view known) {
    return keyword.starts_with(known);
}

bool hostReadsAs(std::string_view keyword, std::string_view known) { return keyword == known; }

LineKind exportKindOf(std::string_view keyword) {
    if (exportReadsAs(keyword, PLUGIN)) {
        return LineKind::Plugin;
    }
    if (exportReadsAs(keyword, BG_IMAGE) || exportReadsAs(keyword, TEXTURE_IMAGE)) {
        return LineKind::Image;
    }
    if (exportReadsAs(keyword, LOAD_OBJECT)) {
        return LineKind::Object;
    }
    return LineKind::Other;
}

LineKind hostKindOf(std::string_view keyword) {
    if (hostReadsAs(keyword, LOAD_OBJECT)) {
        return LineKind::Object;
    }
    if (hostReadsAs(keyword, NULL_OBJECT)) {
        return LineKind::NullObject;
    }
    if (hostReadsAs(keyword, BG_IMAGE) || hostReadsAs(keyword, TEXTURE_IMAGE)) {
        return LineKind::Image;
    }
    if (hostReadsAs(keyword, FRAME_RANGE)) {
        return LineKind::FrameRange;
    }
    return LineKind::Other;
}

} // namespace scenegrammar
