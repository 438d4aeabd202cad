/*
 * Lines up two texts knowing only their line counts and a callback that compares two indices.
 * alignLines strips the matching start and end, has shortestEdits find a script of steps for the
 * middle, and replays it with one index per text. Lines without a partner gather in a Stretch,
 * which must be flushed before each matching line is added to keep the output in order. If the
 * search gives up, the middle is lined up by position.
 */
#include "standin/verify/line_alignment.h"

#include <algorithm>
#include <cstdint>

namespace standin {

namespace {

// Beyond this many added and dropped lines the texts are lined up by position; the diff's work
// and memory grow with the square of it.
constexpr std::ptrdiff_t MAX_EDITS = 1000;

enum class Step { Both, ExportedOnly, OriginalOnly };

using Corresponds = std::function<bool(std::size_t, std::size_t)>;

// A shortest edit script between exported [eBegin, eEnd) and original [oBegin, oEnd), by the
// greedy forward search over diagonals; none when it needs more than MAX_EDITS steps.
std::optional<std::vector<Step>> shortestEdits(std::size_t eBegin, std::size_t eEnd,
                                               std::size_t oBegin, std::size_t oEnd,
                                               const Corresponds &corresponds) {
    const auto n = static_cast<std::ptrdiff_t>(eEnd - eBegin);
    const auto m = static_cast<std::ptrdiff_t>(oEnd - oBegin);
    // n + m steps always suffice, so the search can fail only when n + m exceeds MAX_EDITS. A
    // changed line costs two steps, one dropped and one added, so 501 of them are too many.
    const std::ptrdiff_t limit = std::min(n + m, MAX_EDITS);
    // Round 0 reads diagonal 1 even when limit is 0, so the table spans diagonals -(limit + 1) to
    // limit + 1.
    const std::ptrdiff_t offset = limit + 1;
    // furthest[k + offset]: the furthest exported index reached on diagonal k (exported -
    // original).
    std::vector<std::ptrdiff_t> furthest(static_cast<std::size_t>(2 * limit + 3), 0);
    std::vector<std::vector<std::ptrdiff_t>> trace;
    const auto at = [offset](std::vector<std::ptrdiff_t> &v, std::ptrdiff_t k) -> std::ptrdiff_t & {
        return v[static_cast<std::size_t>(k + offset)];
    };
    for (std::ptrdiff_t d = 0; d <= limit; ++d) {
        // Saved before round d writes, so trace[d] holds the state round d chose from, which the
        // walk back needs. At the limit that is 1001 copies of 2003 entries.
        trace.push_back(furthest);
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            // Coming from k + 1 takes an original line, from k - 1 an exported one, which also
            // wins a tie. The walk back must use the same test to retrace the path.
            std::ptrdiff_t x = (k == -d || (k != d && at(furthest, k - 1) < at(furthest, k + 1)))
                                   ? at(furthest, k + 1)
                                   : at(furthest, k - 1) + 1;
            std::ptrdiff_t y = x - k;
            while (x < n && y < m &&
                   corresponds(eBegin + static_cast<std::size_t>(x),
                               oBegin + static_cast<std::size_t>(y))) {
                ++x;
                ++y;
            }
            at(furthest, k) = x;
            if (x < n || y < m) {
                continue;
            }
            std::vector<Step> steps;
            for (std::ptrdiff_t back = d; back >= 0; --back) {
                auto &before = trace[static_cast<std::size_t>(back)];
                const std::ptrdiff_t diagonal = x - y;
                const bool down =
                    diagonal == -back ||
                    (diagonal != back && at(before, diagonal - 1) < at(before, diagonal + 1));
                const std::ptrdiff_t previousK = down ? diagonal + 1 : diagonal - 1;
                const std::ptrdiff_t previousX = at(before, previousK);
                const std::ptrdiff_t previousY = previousX - previousK;
                // Undoes the matching lines that followed this round's edit. Round 0 has no edit:
                // previousX is 0 and previousY is -1, so the loop runs until x is 0.
                for (; x > previousX && y > previousY; --x, --y) {
                    steps.push_back(Step::Both);
                }
                if (back > 0) {
                    steps.push_back(down ? Step::OriginalOnly : Step::ExportedOnly);
                }
                x = previousX;
                y = previousY;
            }
            std::reverse(steps.begin(), steps.end());
            return steps;
        }
    }
    return std::nullopt;
}

// Collects the lines of one stretch that does not correspond and writes them out paired.
class Stretch {
public:
    explicit Stretch(std::vector<AlignedLine> &lines) : lines_(lines) {}

    void exportedOnly(std::size_t index) { exported_.push_back(index); }
    void originalOnly(std::size_t index) { original_.push_back(index); }

    // Exported 4, 5 and original 4 become (4, 4) and (5, none), neither marked as corresponding.
    // The lists are cleared for the next stretch; with nothing collected, nothing is added.
    void flush() {
        const std::size_t paired = std::min(exported_.size(), original_.size());
        for (std::size_t i = 0; i < paired; ++i) {
            lines_.push_back({exported_[i], original_[i], false});
        }
        for (std::size_t i = paired; i < original_.size(); ++i) {
            lines_.push_back({std::nullopt, original_[i], false});
        }
        for (std::size_t i = paired; i < exported_.size(); ++i) {
            lines_.push_back({exported_[i], std::nullopt, false});
        }
        exported_.clear();
        original_.clear();
    }

private:
    std::vector<AlignedLine> &lines_;
    std::vector<std::size_t> exported_;
    std::vector<std::size_t> original_;
};

} // namespace

std::vector<AlignedLine> alignLines(std::size_t exportedCount, std::size_t originalCount,
                                    const Corresponds &corresponds) {
    std::size_t head = 0;
    while (head < exportedCount && head < originalCount && corresponds(head, head)) {
        ++head;
    }
    std::size_t tail = 0;
    // Bounded by what the head left, so no line is used twice: with 2 exported and 3 original
    // lines all alike, head is 2, tail stays 0 and one original line is dropped.
    while (tail < exportedCount - head && tail < originalCount - head &&
           corresponds(exportedCount - 1 - tail, originalCount - 1 - tail)) {
        ++tail;
    }
    std::vector<AlignedLine> lines;
    for (std::size_t i = 0; i < head; ++i) {
        lines.push_back({i, i, true});
    }
    const std::size_t exportedEnd = exportedCount - tail;
    const std::size_t originalEnd = originalCount - tail;
    Stretch stretch(lines);
    if (const auto steps = shortestEdits(head, exportedEnd, head, originalEnd, corresponds)) {
        std::size_t e = head;
        std::size_t o = head;
        for (const Step step : *steps) {
            if (step == Step::Both) {
                stretch.flush();
                lines.push_back({e++, o++, true});
            } else if (step == Step::ExportedOnly) {
                stretch.exportedOnly(e++);
            } else {
                stretch.originalOnly(o++);
            }
        }
    } else {
        std::size_t e = head;
        std::size_t o = head;
        for (; e < exportedEnd && o < originalEnd; ++e, ++o) {
            lines.push_back({e, o, corresponds(e, o)});
        }
        // Only the longer side has lines left here, so the final flush has nothing to pair and
        // writes them one-sided.
        for (; o < originalEnd; ++o) {
            stretch.originalOnly(o);
        }
        for (; e < exportedEnd; ++e) {
            stretch.exportedOnly(e);
        }
    }
    stretch.flush();
    for (std::size_t i = 0; i < tail; ++i) {
        lines.push_back({exportedEnd + i, originalEnd + i, true});
    }
    return lines;
}

} // namespace standin
