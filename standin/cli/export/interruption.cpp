#include "standin/cli/export/interruption.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/platform.h"
#include "standin/cli/export/thread_halt.h"

namespace zrhost {

namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void catchSignal(int signal) { caught = signal; }

struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

} // namespace

InterruptionCatcher::InterruptionCatcher() {
    caught = 0;
    struct sigaction action {};
    action.sa_handler = catchSignal;
    // A progress line being written when the signal comes is written whole.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

InterruptionCatcher::~InterruptionCatcher() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

int interruptingSignal() { return caught; }

void formatInterrupted(const InterruptedRun &run, char *buffer, std::size_t size) {
    std::snprintf(buffer, size,
                  "zrhost: interrupted: at least %d %s written, each whole; the export is "
                  "incomplete%s\n",
                  run.filesWritten, run.filesWritten == 1 ? "file" : "files",
                  run.earlierLogs ? "; the logs in the export folder are from an earlier run" : "");
}

int interruptedStatus(int signal) { return 128 + signal; }

void endIfInterrupted(const std::function<InterruptedRun()> &describe,
                      const std::vector<std::string> &sceneCopies, std::ostream &out,
                      bool terminal) {
    const int signal = interruptingSignal();
    if (signal == 0) {
        return;
    }
    if (terminal) {
        out << '\n';
    }
    out << std::flush;
    // The scene step is the module's own, on this thread: no helper touches its working copy, so
    // it goes before they are held, while removing may still allocate. A path the module has
    // removed already, or that is no working copy of this process, is left as it is.
    for (const std::string &copy : sceneCopies) {
        platform::removeOwnWorkingCopy(copy);
    }
    // The module's helpers may be writing ahead of its steps; once they are held, what is in
    // the folder is what the run leaves, each file whole or not there.
    haltOtherThreads();
    char line[256];
    formatInterrupted(describe(), line, sizeof line);
    const ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    static_cast<void>(ignored);
    std::_Exit(interruptedStatus(signal));
}

} // namespace zrhost
