// Ctrl-C (SIGINT) and SIGTERM during an export. A signal only sets a flag: the module cannot be
// unwound through its C entry, so the host looks at the flag between entries, where every file
// written so far is whole, says what the run wrote and ends the process there.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zrhost {

// Catches SIGINT and SIGTERM while it lives; the handlers before it come back after.
class InterruptionCatcher {
public:
    InterruptionCatcher();
    ~InterruptionCatcher();
    InterruptionCatcher(const InterruptionCatcher &) = delete;
    InterruptionCatcher &operator=(const InterruptionCatcher &) = delete;
};

// The signal that interrupted the run, or 0.
int interruptingSignal();

// What the run wrote, for the line that ends an interrupted export.
struct InterruptedRun {
    // The files the run has reported written: the module writes a few ahead of what it has
    // reported, so there may be more, each whole too.
    int filesWritten = 0;
    bool earlierLogs = false; // the folder holds logs this run did not write
};

// "zrhost: interrupted: ..." and its line end in buffer, cut to its size; without allocating.
void formatInterrupted(const InterruptedRun &run, char *buffer, std::size_t size);

// The status of a run ended by the signal: 128 + its number (SIGINT 130, SIGTERM 143).
int interruptedStatus(int signal);

// When a signal has come: ends a bar drawn on out (terminal) with its line, removes the working
// copies of the scene among sceneCopies (the paths the host saved the scene to) that this process
// reserved, which the module can no longer remove, halts the module's other threads, prints the
// line from what describe() tells (which must not allocate) on stderr, and ends the process with
// the signal's status. Otherwise returns.
void endIfInterrupted(const std::function<InterruptedRun()> &describe,
                      const std::vector<std::string> &sceneCopies, std::ostream &out,
                      bool terminal);

} // namespace zrhost
