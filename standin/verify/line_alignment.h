// Lining up the lines of two versions of one text, as a diff does: the longest run of lines that
// correspond in order is kept in step, and what lies between is paired off where it can be, so
// one changed, added or dropped line shows up once and every later line stays beside its own.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace standin {

struct AlignedLine {
    // Indices of the two lines; one is missing for a line that only one side has.
    std::optional<std::size_t> exported;
    std::optional<std::size_t> original;
    // True when the two lines correspond; false for a pair made of a changed line.
    bool corresponds = false;
};

// corresponds(e, o) tells whether exported line e stands for original line o. Within each stretch
// that does not correspond, lines are paired in order as changed lines, and those left over are
// added (exported only) or dropped (original only). Steps come in the order of both texts. Two
// texts differing in more than a thousand lines are lined up by position past their common
// start and end: a diff of them would tell nothing more and cost far more.
std::vector<AlignedLine>
alignLines(std::size_t exportedCount, std::size_t originalCount,
           const std::function<bool(std::size_t, std::size_t)> &corresponds);

} // namespace standin
