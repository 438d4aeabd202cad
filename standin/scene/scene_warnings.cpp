#include "standin/scene/scene_warnings.h"

#include <algorithm>
#include <vector>

#include "scenegrammar/scene_grammar.h"

namespace standin {

namespace {

// Two edits catch a slip of the fingers; more would start matching other words.
constexpr std::size_t MAX_EDITS = 2;
// A shorter keyword is within two edits of too many ordinary words to be worth a warning.
constexpr std::size_t MIN_KEYWORD_LENGTH = 6;

using scenegrammar::LineKind;

// The export takes the line by the keyword's leading letters, the host only by the whole word.
bool exportRewrites(std::string_view keyword) {
    const LineKind kind = scenegrammar::exportKindOf(keyword);
    return kind == LineKind::Image || kind == LineKind::Object;
}

std::optional<std::string> keywordWarning(std::string_view word) {
    if (scenegrammar::hostKindOf(word) != LineKind::Other) {
        return std::nullopt;
    }
    for (const std::string_view keyword : scenegrammar::HOST_KEYWORDS) {
        if (scenegrammar::exportReadsAs(word, keyword)) {
            return std::string(word) + " is no keyword but begins with " + std::string(keyword) +
                   (exportRewrites(keyword) ? ": the export rewrites the line, the host ignores it"
                                            : ": the host ignores the line");
        }
    }
    for (const std::string_view keyword : scenegrammar::HOST_KEYWORDS) {
        if (keyword.size() >= MIN_KEYWORD_LENGTH && editDistance(word, keyword) <= MAX_EDITS) {
            return std::string(word) + " is no keyword; did you mean " + std::string(keyword) + "?";
        }
    }
    return std::nullopt;
}

// The parenthesised end of an image reference, with the blank before it when there is one.
std::string_view parenthesisedSuffix(std::string_view argument) {
    if (!argument.ends_with(')')) {
        return {};
    }
    std::size_t open = argument.rfind('(');
    if (open == std::string_view::npos) {
        return {};
    }
    if (open > 0 && argument[open - 1] == ' ') {
        --open;
    }
    return argument.substr(open);
}

std::optional<std::string> suffixWarning(std::string_view argument) {
    const std::string_view suffix = parenthesisedSuffix(argument);
    if (suffix.empty() ||
        std::ranges::find(scenegrammar::SUFFIXES, suffix) != scenegrammar::SUFFIXES.end()) {
        return std::nullopt;
    }
    for (const std::string_view known : scenegrammar::SUFFIXES) {
        if (editDistance(suffix, known) <= MAX_EDITS) {
            // Appended rather than joined with operator+: GCC 12 at -O3 reports false
            // -Wrestrict overlaps for the inlined concatenation.
            std::string warning(1, '"');
            warning.append(suffix);
            warning.append("\" is read as part of the file name; did you mean \"");
            warning.append(known);
            warning.append("\"?");
            return warning;
        }
    }
    return std::nullopt;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A blank at either end of a file or folder name is part of the name, to the host as to the
// export, yet nobody sees it in the scene file: a file of the name meant is not found.
// argument: everything after the keyword and the one blank that ends it, as the export reads it.
std::optional<std::string> blankWarning(std::string_view keyword, std::string_view argument) {
    // Both cut a reference at its first suffix: what follows is no part of the name.
    const std::string_view reference = scenegrammar::cutAtSuffix(argument).text;
    if (reference.find_first_not_of(" \t") == std::string_view::npos) {
        return std::nullopt;
    }
    if (isBlank(reference.front())) {
        std::string warning(keyword);
        warning.append(" is followed by more than one blank: the export reads the path as \"");
        warning.append(reference);
        warning.append("\"");
        return warning;
    }
    for (std::size_t start = 0; start < reference.size();) {
        const std::size_t end = std::min(reference.find_first_of("/\\", start), reference.size());
        const std::string_view name = reference.substr(start, end - start);
        start = end + 1;
        if (name.empty() || (!isBlank(name.front()) && !isBlank(name.back()))) {
            continue;
        }
        std::string warning(end == reference.size() ? "the file name \"" : "the folder name \"");
        warning.append(name);
        warning.append(isBlank(name.front()) ? "\" begins" : "\" ends");
        warning.append(" with a blank, which is part of the name");
        return warning;
    }
    return std::nullopt;
}

} // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::size_t width = b.size() + 1;
    // Three rows of the table: two back (for a swap), one back and this one.
    std::vector<std::size_t> before(width), previous(width), current(width);
    for (std::size_t j = 0; j < width; ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j < width; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::optional<std::string> sceneLineWarning(std::string_view line) {
    // A line that begins with a blank is passed over: its keyword is left alone.
    if (line.empty() || line.front() == ' ') {
        return std::nullopt;
    }
    const scenegrammar::SceneLine parsed = scenegrammar::parseSceneLine(line);
    if (auto warning = keywordWarning(parsed.keyword)) {
        return warning;
    }
    if (parsed.tail.empty()) {
        return std::nullopt;
    }
    const LineKind kind = scenegrammar::hostKindOf(parsed.keyword);
    if (scenegrammar::exportKindOf(parsed.keyword) == LineKind::Image) {
        if (auto warning = suffixWarning(parsed.tail)) {
            return warning;
        }
    }
    if (kind == LineKind::Object || kind == LineKind::Image) {
        return blankWarning(parsed.keyword, parsed.tail.substr(1));
    }
    return std::nullopt;
}

} // namespace standin
