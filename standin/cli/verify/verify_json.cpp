/*
 * Writes what verify found as JSON, either the unresolved references or the comparison with an
 * original. The references arrive as separate fields, but the comparison's findings arrive as
 * finished sentences, and their place is parsed back out of the words. This ties the code to how
 * those sentences begin: if the wording changes, the place is lost without an error. In both cases
 * all records are built before the document is written.
 */
#include "standin/cli/verify/verify_json.h"

#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>

#include "standin/cli/json_text.h"

namespace zrhost {

namespace {

// Without a line, inOriginal stays false and says nothing about the place.
struct Place {
    std::optional<int> line;
    bool inOriginal = false;
};

// Each comparison line begins with its place: "line N: ..." for the exported scene's line N,
// "line N of the original ..." for a line of the original the export dropped.
Place placeOf(std::string_view finding) {
    constexpr std::string_view LINE = "line ";
    constexpr std::string_view OF_ORIGINAL = " of the original ";
    Place place;
    if (!finding.starts_with(LINE)) {
        return place;
    }
    finding.remove_prefix(LINE.size());
    int line = 0;
    const auto [end, error] =
        std::from_chars(finding.data(), finding.data() + finding.size(), line);
    // No digits after "line ", or a number too large for an int, counts as no place at all.
    if (error != std::errc()) {
        return place;
    }
    place.line = line;
    place.inOriginal =
        std::string_view(end, finding.data() + finding.size()).starts_with(OF_ORIGINAL);
    return place;
}

} // namespace

void printUnresolvedJson(const std::string &scenePath, const std::string &content,
                         const std::vector<standin::UnresolvedReference> &unresolved,
                         std::ostream &out) {
    nlohmann::json records = nlohmann::json::array();
    for (const auto &reference : unresolved) {
        // An empty object and an unset frame become null, so a reader can tell a missing frame
        // from frame 0.
        records.push_back({{"kind", reference.kind},
                           {"reference", reference.reference},
                           {"object", reference.object.empty() ? nlohmann::json(nullptr)
                                                               : nlohmann::json(reference.object)},
                           {"frame", reference.frame ? nlohmann::json(*reference.frame)
                                                     : nlohmann::json(nullptr)},
                           {"problem", reference.problem}});
    }
    writeJsonDocument({{"format", JSON_FORMAT},
                       {"scene", scenePath},
                       {"content", content},
                       {"counts", {{"unresolved", unresolved.size()}}},
                       {"unresolved", records}},
                      out);
}

void printComparisonJson(const std::string &scenePath, const std::string &originalPath,
                         const standin::OriginalComparison &comparison, std::ostream &out) {
    nlohmann::json findings = nlohmann::json::array();
    for (const std::string &line : comparison.lines) {
        const Place place = placeOf(line);
        // The text keeps its "line N" beginning, so a finding whose place could not be parsed
        // loses nothing.
        findings.push_back({{"line", place.line ? nlohmann::json(*place.line) : nlohmann::json()},
                            {"inOriginal", place.inOriginal},
                            {"text", line}});
    }
    // "passed" is the same verdict that verify turns into its exit status.
    writeJsonDocument({{"format", JSON_FORMAT},
                       {"scene", scenePath},
                       {"original", originalPath},
                       {"counts",
                        {{"pairs", comparison.pairs},
                         {"bytesEqual", comparison.bytes},
                         {"differences", comparison.differences},
                         {"outside", comparison.outside},
                         {"missingInBoth", comparison.missingInBoth},
                         {"passed", comparison.passed()}}},
                       {"findings", findings}},
                      out);
}

} // namespace zrhost
