#include "standin/cli/export/thread_halt.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zrhost {

namespace {

std::atomic<int> held{0};

extern "C" void holdThread(int) {
    held.fetch_add(1);
    sigset_t everything;
    sigfillset(&everything);
    for (;;) {
        sigsuspend(&everything);
    }
}

bool signalThread(pid_t thread, int signal) {
    return ::syscall(SYS_tgkill, ::getpid(), thread, signal) == 0;
}

} // namespace

void haltOtherThreads() {
    struct sigaction action {};
    action.sa_handler = holdThread;
    sigfillset(&action.sa_mask);
    sigaction(SIGRTMIN, &action, nullptr);
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    // Only the caller starts threads, so the list cannot grow while this runs.
    std::vector<pid_t> others;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        const pid_t thread = static_cast<pid_t>(std::stol(it->path().filename().string()));
        if (thread != self && signalThread(thread, SIGRTMIN)) {
            others.push_back(thread);
        }
    }
    // A thread that ends before it takes the signal is no longer there to wait for.
    for (;;) {
        int alive = 0;
        for (const pid_t thread : others) {
            alive += signalThread(thread, 0) ? 1 : 0;
        }
        if (held.load() >= alive) {
            return;
        }
        sched_yield();
    }
}

} // namespace zrhost
