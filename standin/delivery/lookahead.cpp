/*
 * Probes files on worker threads ahead of a caller that takes the results by index. Workers claim
 * indexes from next_, run the probe without the lock and put the result in its slot, where take()
 * picks it up. One mutex guards next_, taken_, stopping_ and the slots, and one condition variable
 * wakes workers and taker alike. Indexes are to be taken in rising order, each once, since a taken
 * slot is emptied.
 */
#include "standin/delivery/lookahead.h"

#include <algorithm>

namespace zrhost::delivery {

Lookahead::Lookahead(std::vector<std::string> nativePaths, std::size_t workers,
                     const ConnectionSettings &settings, ProbeFunction probe)
    : paths_(std::move(nativePaths)), probe_(std::move(probe)), results_(paths_.size()) {
    for (std::size_t i = 0; i < workers; ++i) {
        clients_.push_back(std::make_unique<DavClient>(settings));
    }
    for (const auto &client : clients_) {
        workers_.emplace_back([this, &client = *client] { work(client); });
    }
}

Lookahead::~Lookahead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread &worker : workers_) {
        worker.join();
    }
}

void Lookahead::work(DavClient &client) {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] {
            // With nothing taken, files 0 to 31 may start; take(0) sets taken_ to 1 and lets file
            // 32 begin.
            return stopping_ || (next_ < paths_.size() && next_ < taken_ + WINDOW);
        });
        if (stopping_) {
            return;
        }
        const std::size_t index = next_++;
        lock.unlock();
        Probe probe = probe_(paths_[index], client);
        lock.lock();
        results_[index] = std::move(probe);
        changed_.notify_all();
    }
}

std::optional<Probe> Lookahead::take(std::size_t index) {
    std::unique_lock lock(mutex_);
    for (std::size_t dropped = taken_; dropped < index && dropped < results_.size(); ++dropped) {
        results_[dropped].reset();
    }
    taken_ = std::max(taken_, index + 1);
    changed_.notify_all();
    if (index >= next_) {
        // No worker has begun it: the caller probes it at once rather than wait for one.
        next_ = index + 1;
        // Moving next_ past the index keeps the workers from probing the same file again.
        return std::nullopt;
    }
    changed_.wait(lock, [this, index] { return results_[index].has_value(); });
    Probe probe = std::move(*results_[index]);
    results_[index].reset();
    return probe;
}

} // namespace zrhost::delivery
