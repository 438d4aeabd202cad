// What runs ahead of the uploads: the next files are hashed and looked up in the site's store
// on connections of their own while the current one is sent, so that an upload never waits for
// either. Only reading and asking run ahead; every change on the site is made in order. In the
// usual terms: a prefetch over a sliding window, its probes made by worker threads that take
// the files in order as from a queue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "standin/delivery/content_key.h"
#include "standin/delivery/dav_client.h"

namespace zrhost::delivery {

// A file hashed and its content looked up in the store.
struct Probe {
    std::variant<HashedFile, std::string> hashed; // or why it could not be read
    std::optional<Answer> lookup;                 // the store's answer; none when unread
};

using ProbeFunction = std::function<Probe(const std::string &nativePath, DavClient &client)>;

class Lookahead {
public:
    // At most this many files are probed ahead of the one taken last.
    static constexpr std::size_t WINDOW = 32;

    // Starts `workers` threads, each with a connection of its own, on the files in order.
    Lookahead(std::vector<std::string> nativePaths, std::size_t workers,
              const ConnectionSettings &settings, ProbeFunction probe);
    // Stops the workers once their current probes end; nothing probed is used.
    ~Lookahead();
    Lookahead(const Lookahead &) = delete;
    Lookahead &operator=(const Lookahead &) = delete;

    // The probe of file `index`, waiting for it when a worker has begun it; nothing when none
    // has, and the caller probes it itself. Probes of files before it are dropped.
    std::optional<Probe> take(std::size_t index);

private:
    void work(DavClient &client);

    const std::vector<std::string> paths_;
    const ProbeFunction probe_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::optional<Probe>> results_;
    std::size_t next_ = 0;  // the first file no worker has started
    std::size_t taken_ = 0; // files before it need no probe any more
    bool stopping_ = false;
    std::vector<std::unique_ptr<DavClient>> clients_;
    std::vector<std::thread> workers_;
};

} // namespace zrhost::delivery
