#include "standin/scene/scene_warnings.h"

#include <algorithm>
#include <array>
#include <vector>

namespace standin {

namespace {

// Two edits catch a slip of the fingers; more would start matching other words.
constexpr std::size_t MAX_EDITS = 2;
// A shorter keyword is within two edits of too many ordinary words to be worth a warning.
constexpr std::size_t MIN_KEYWORD_LENGTH = 6;

struct Keyword {
    std::string_view word;
    bool exportRewrites; // the export takes it by its leading letters, the host exactly
};

constexpr std::array<Keyword, 5> KEYWORDS{{{"LoadObject", true},
                                           {"NullObject", false},
                                           {"BGImage", true},
                                           {"TextureImage", true},
                                           {"FrameRange", false}}};

constexpr std::array<std::string_view, 2> SUFFIXES{" (sequence)", " (clip)"};

bool isImageKeyword(std::string_view word) {
    return word.starts_with("BGImage") || word.starts_with("TextureImage");
}

std::optional<std::string> keywordWarning(std::string_view word) {
    for (const Keyword &keyword : KEYWORDS) {
        if (word == keyword.word) {
            return std::nullopt;
        }
    }
    for (const Keyword &keyword : KEYWORDS) {
        if (word.starts_with(keyword.word)) {
            return std::string(word) + " is no keyword but begins with " +
                   std::string(keyword.word) +
                   (keyword.exportRewrites ? ": the export rewrites the line, the host ignores it"
                                           : ": the host ignores the line");
        }
    }
    for (const Keyword &keyword : KEYWORDS) {
        if (keyword.word.size() >= MIN_KEYWORD_LENGTH &&
            editDistance(word, keyword.word) <= MAX_EDITS) {
            return std::string(word) + " is no keyword; did you mean " + std::string(keyword.word) +
                   "?";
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
    if (suffix.empty() || std::ranges::find(SUFFIXES, suffix) != SUFFIXES.end()) {
        return std::nullopt;
    }
    for (const std::string_view known : SUFFIXES) {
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

bool isPathKeyword(std::string_view word) {
    return word == "LoadObject" || word == "BGImage" || word == "TextureImage";
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A blank at either end of a file or folder name is part of the name, to the host as to the
// export, yet nobody sees it in the scene file: a file of the name meant is not found.
// argument: everything after the keyword and the one blank that ends it, as the export reads it.
std::optional<std::string> blankWarning(std::string_view keyword, std::string_view argument) {
    // Both cut a reference at its first suffix: what follows is no part of the name.
    std::string_view reference = argument;
    for (const std::string_view suffix : SUFFIXES) {
        if (const std::size_t at = reference.find(suffix); at != std::string_view::npos) {
            reference = reference.substr(0, at);
            break;
        }
    }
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
    const std::size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    if (word.empty()) {
        return std::nullopt;
    }
    if (auto warning = keywordWarning(word)) {
        return warning;
    }
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    if (isImageKeyword(word)) {
        if (auto warning = suffixWarning(line.substr(blank))) {
            return warning;
        }
    }
    if (isPathKeyword(word)) {
        return blankWarning(word, line.substr(blank + 1));
    }
    return std::nullopt;
}

} // namespace standin
