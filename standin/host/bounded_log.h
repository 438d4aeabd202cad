// A record of calls that keeps the first RECORD_LIMIT entries and counts the rest: a module
// may call a service once per frame of a scene, and a scene of two billion frames must not
// grow the host without limit. A capped log, not a ring buffer: what it keeps is the first
// entries, never the latest.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace standin {

inline constexpr std::size_t RECORD_LIMIT = 100000;

template <typename Entry> class BoundedLog {
public:
    // Kept from now on: the first limit entries (none at all for 0).
    void setLimit(std::size_t limit) { limit_ = limit; }

    void add(Entry entry) {
        if (entries_.size() < limit_) {
            entries_.push_back(std::move(entry));
        } else {
            ++dropped_;
        }
    }

    // The same for an entry made by make() only when it is kept: one that takes room to make
    // costs nothing when it is only counted.
    template <typename Make> void addMade(Make make) {
        if (entries_.size() < limit_) {
            entries_.push_back(make());
        } else {
            ++dropped_;
        }
    }

    const std::vector<Entry> &entries() const { return entries_; }
    // The entries that came after the first limit.
    std::size_t dropped() const { return dropped_; }

private:
    std::size_t limit_ = RECORD_LIMIT;
    std::vector<Entry> entries_;
    std::size_t dropped_ = 0;
};

} // namespace standin
