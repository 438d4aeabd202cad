// A record of calls that keeps the first RECORD_LIMIT entries and counts the rest: a module
// may call a service once per frame of a scene, and a scene of two billion frames must not
// grow the host without limit.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace standin {

inline constexpr std::size_t RECORD_LIMIT = 100000;

template <typename Entry> class BoundedLog {
public:
    void add(Entry entry) {
        if (entries_.size() < RECORD_LIMIT) {
            entries_.push_back(std::move(entry));
        } else {
            ++dropped_;
        }
    }

    const std::vector<Entry> &entries() const { return entries_; }
    // The entries that came after the first RECORD_LIMIT.
    std::size_t dropped() const { return dropped_; }

private:
    std::vector<Entry> entries_;
    std::size_t dropped_ = 0;
};

} // namespace standin
