// The seam that zr_platform_seamed puts between the platform and the system: each call asks its
// slot in one table whether a test armed a fault for it, then calls the system or does what
// the fault says.
#include "platform/system_call_faults.h"
#include "platform/system_calls.h"
#include "platform/thread_start.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

enum class Effect { None, Fail, Short, End, Restamp };

struct Fault {
    Effect effect = Effect::None;
    int error = 0;               // Fail; for Short, the error of the call after it, if any
    std::int64_t modifiedNs = 0; // Restamp
};

// What a test armed for one call: how many calls pass before the first it affects, how many it
// affects, and how. Guarded by the table's lock; armed is read without it, so that a call with
// nothing armed costs one load.
struct Slot {
    std::atomic<bool> armed{false};
    int callsBefore = 0;
    int times = 0;
    Fault fault;
    std::string pathEnd; // when set, only the calls made for a path that ends so are counted
};

constexpr std::size_t CALL_COUNT = static_cast<std::size_t>(SystemCall::ThreadStart) + 1;

struct Table {
    std::mutex lock;
    std::array<Slot, CALL_COUNT> slots;
};

// Built at first use, which the language makes once even when several threads arrive together.
Table &table() {
    static Table calls;
    return calls;
}

Slot &slotOf(SystemCall call) { return table().slots[static_cast<std::size_t>(call)]; }

void arm(SystemCall call, int n, int times, Fault fault, std::string_view pathEnd = {}) {
    const std::lock_guard guard(table().lock);
    Slot &slot = slotOf(call);
    slot.callsBefore = n - 1;
    slot.times = times;
    slot.fault = fault;
    slot.pathEnd = pathEnd;
    slot.armed.store(n > 0 && times > 0);
}

// The hooks a test installed, one per call, each run once before the call it was set for.
struct Hook {
    int callsBefore = 0;
    std::function<void()> run;
};

struct Hooks {
    std::mutex lock;
    std::atomic<int> installed{0};
    std::array<Hook, CALL_COUNT> hooks;
};

Hooks &hooks() {
    static Hooks installed;
    return installed;
}

// Counts one call for its hook, and runs the hook (outside the lock) when this is its call.
void runHook(SystemCall call) {
    Hooks &all = hooks();
    if (all.installed.load() == 0)
        return;
    std::function<void()> due;
    {
        const std::lock_guard guard(all.lock);
        Hook &hook = all.hooks[static_cast<std::size_t>(call)];
        if (!hook.run || hook.callsBefore-- > 0)
            return;
        due = std::exchange(hook.run, {});
        --all.installed;
    }
    due();
}

// Counts one call, made for path where the call names one; the fault armed for it when it is
// one of those the test chose.
Fault takeFault(SystemCall call, const char *path = nullptr) {
    runHook(call);
    Slot &slot = slotOf(call);
    if (!slot.armed.load())
        return {};
    const std::lock_guard guard(table().lock);
    if (!slot.armed.load())
        return {};
    if (!slot.pathEnd.empty() &&
        (path == nullptr || !std::string_view(path).ends_with(slot.pathEnd)))
        return {};
    if (slot.callsBefore > 0) {
        --slot.callsBefore;
        return {};
    }
    const Fault fault = slot.fault;
    if (fault.effect == Effect::Short && fault.error != 0) {
        // The call after this one fails.
        slot.fault = {Effect::Fail, fault.error};
        return fault;
    }
    if (--slot.times == 0)
        slot.armed.store(false);
    return fault;
}

// The way of writing files a test forced; Probed when none.
std::atomic<WrittenFileWay> &forcedWay() {
    static std::atomic<WrittenFileWay> way{WrittenFileWay::Probed};
    return way;
}

// The file calls recorded, and the paths of the descriptors opened while recording.
struct Recording {
    std::mutex lock;
    std::atomic<bool> on{false};
    std::vector<FileCall> calls;
    std::map<int, std::string> opened;
};

Recording &recording() {
    static Recording kept;
    return kept;
}

void recordPath(SystemCall call, const char *path) {
    Recording &kept = recording();
    if (!kept.on.load())
        return;
    const std::lock_guard guard(kept.lock);
    kept.calls.push_back({call, path});
}

void recordDescriptor(SystemCall call, int fd) {
    Recording &kept = recording();
    if (!kept.on.load())
        return;
    const std::lock_guard guard(kept.lock);
    const auto known = kept.opened.find(fd);
    kept.calls.push_back({call, known == kept.opened.end() ? std::string() : known->second});
}

void noteOpened(int fd, const char *path) {
    Recording &kept = recording();
    if (fd < 0 || !kept.on.load())
        return;
    const std::lock_guard guard(kept.lock);
    kept.opened[fd] = path;
}

void noteClosed(int fd) {
    Recording &kept = recording();
    if (!kept.on.load())
        return;
    const std::lock_guard guard(kept.lock);
    kept.opened.erase(fd);
}

// A look that the fault may restamp.
template <typename Call> int look(SystemCall call, struct stat *info, Call system) {
    const Fault fault = takeFault(call);
    if (fault.effect == Effect::Fail) {
        errno = fault.error;
        return -1;
    }
    const int result = system();
    if (result == 0 && fault.effect == Effect::Restamp) {
        info->st_mtim.tv_sec = static_cast<time_t>(fault.modifiedNs / 1'000'000'000);
        info->st_mtim.tv_nsec = static_cast<long>(fault.modifiedNs % 1'000'000'000);
    }
    return result;
}

// A call that succeeds or fails: failure, with errno set, when the fault says it fails.
template <typename Result, typename Call>
Result failOrCall(SystemCall call, Result failure, Call system, const char *path = nullptr) {
    const Fault fault = takeFault(call, path);
    if (fault.effect != Effect::Fail)
        return system();
    errno = fault.error;
    return failure;
}

// A call that releases what it is given whatever it returns: made, then failed.
template <typename Result, typename Call>
Result callThenFail(SystemCall call, Result failure, Call system) {
    const Fault fault = takeFault(call);
    // The release is made even when a fault was taken, so a simulated failure leaks no descriptor
    // or stream. errno is set afterwards, since the real call may change it.
    const Result result = system();
    if (fault.effect != Effect::Fail)
        return result;
    errno = fault.error;
    return failure;
}

// A call that moves count bytes (system takes how many to ask for): fewer, none, or a failure.
template <typename Call> auto transfer(SystemCall call, std::size_t count, Call system) {
    const Fault fault = takeFault(call);
    switch (fault.effect) {
    case Effect::None:
    case Effect::Restamp: break;
    case Effect::Fail: errno = fault.error; return decltype(system(count)){-1};
    case Effect::Short: return system(count > 1 ? count / 2 : count);
    case Effect::End: return decltype(system(count)){0};
    }
    return system(count);
}

} // namespace

void failNthSystemCall(SystemCall call, int n, int error, int times) {
    arm(call, n, times, {Effect::Fail, error});
}

void failNthSystemCallOn(SystemCall call, std::string_view pathEnd, int n, int error) {
    arm(call, n, 1, {Effect::Fail, error}, pathEnd);
}

void shortenNthSystemCall(SystemCall call, int n, int thenError) {
    arm(call, n, 1, {Effect::Short, thenError});
}

// The call returns 0 or, for readdir, null, without touching errno: what a reader sees at the end
// of its input.
void endNthSystemCall(SystemCall call, int n) { arm(call, n, 1, {Effect::End, 0}); }

void restampNthSystemCall(SystemCall call, int n, std::int64_t modifiedNs) {
    arm(call, n, 1, {Effect::Restamp, 0, modifiedNs});
}

void startRecordingFileCalls() {
    Recording &kept = recording();
    const std::lock_guard guard(kept.lock);
    kept.calls.clear();
    kept.opened.clear();
    kept.on.store(true);
}

std::vector<FileCall> stopRecordingFileCalls() {
    Recording &kept = recording();
    const std::lock_guard guard(kept.lock);
    kept.on.store(false);
    kept.opened.clear();
    return std::exchange(kept.calls, {});
}

// Turns false once the last affected call has been made, so a test can tell whether its fault was
// met. Asking counts no call.
bool systemCallFaultPending(SystemCall call) { return slotOf(call).armed.load(); }

void runBeforeNthSystemCall(SystemCall call, int n, std::function<void()> hook) {
    Hooks &all = hooks();
    const std::lock_guard guard(all.lock);
    Hook &slot = all.hooks[static_cast<std::size_t>(call)];
    if (slot.run)
        --all.installed;
    slot = {n - 1, n > 0 ? std::move(hook) : std::function<void()>()};
    if (slot.run)
        ++all.installed;
}

void forceWrittenFileWay(WrittenFileWay way) {
    forcedWay().store(way);
    sys::UnnamedNaming known = sys::UnnamedNaming::Unknown;
    if (way == WrittenFileWay::UnnamedLinkedByDescriptor)
        known = sys::UnnamedNaming::ByDescriptor;
    else if (way == WrittenFileWay::UnnamedLinkedThroughProc)
        known = sys::UnnamedNaming::ThroughProc;
    sys::learntNaming().store(known);
}

namespace sys {

std::atomic<UnnamedNaming> &learntNaming() {
    static std::atomic<UnnamedNaming> learnt{UnnamedNaming::Unknown};
    return learnt;
}

int open(const char *path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE && forcedWay().load() == WrittenFileWay::Named) {
        errno = EOPNOTSUPP;
        return -1;
    }
    recordPath(SystemCall::Open, path);
    const int fd = failOrCall(
        SystemCall::Open, -1, [&] { return ::open(path, flags, mode); }, path);
    noteOpened(fd, path);
    return fd;
}

int close(int fd) {
    noteClosed(fd);
    return callThenFail(SystemCall::Close, -1, [&] { return ::close(fd); });
}

int fstat(int fd, struct stat *info) {
    recordDescriptor(SystemCall::Fstat, fd);
    return look(SystemCall::Fstat, info, [&] { return ::fstat(fd, info); });
}

int fstatat(int folder, const char *path, struct stat *info, int flags) {
    return failOrCall(SystemCall::Fstatat, -1,
                      [&] { return ::fstatat(folder, path, info, flags); });
}

int stat(const char *path, struct stat *info) {
    recordPath(SystemCall::Stat, path);
    return look(SystemCall::Stat, info, [&] { return ::stat(path, info); });
}

int lstat(const char *path, struct stat *info) {
    recordPath(SystemCall::Lstat, path);
    return look(SystemCall::Lstat, info, [&] { return ::lstat(path, info); });
}

int fcntl(int fd, int command, int argument) {
    return failOrCall(SystemCall::Fcntl, -1, [&] { return ::fcntl(fd, command, argument); });
}

ssize_t read(int fd, void *buffer, std::size_t count) {
    recordDescriptor(SystemCall::Read, fd);
    return transfer(SystemCall::Read, count,
                    [&](std::size_t asked) { return ::read(fd, buffer, asked); });
}

ssize_t pread(int fd, void *buffer, std::size_t count, off_t offset) {
    recordDescriptor(SystemCall::Pread, fd);
    return transfer(SystemCall::Pread, count,
                    [&](std::size_t asked) { return ::pread(fd, buffer, asked, offset); });
}

ssize_t write(int fd, const void *data, std::size_t count) {
    return transfer(SystemCall::Write, count,
                    [&](std::size_t asked) { return ::write(fd, data, asked); });
}

ssize_t pwrite(int fd, const void *data, std::size_t count, off_t offset) {
    return transfer(SystemCall::Pwrite, count,
                    [&](std::size_t asked) { return ::pwrite(fd, data, asked, offset); });
}

ssize_t copy_file_range(int source, off64_t *sourceOffset, int destination,
                        off64_t *destinationOffset, std::size_t count, unsigned flags) {
    recordDescriptor(SystemCall::CopyFileRange, source);
    return transfer(SystemCall::CopyFileRange, count, [&](std::size_t asked) {
        return ::copy_file_range(source, sourceOffset, destination, destinationOffset, asked,
                                 flags);
    });
}

int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags) {
    return failOrCall(
        SystemCall::Linkat, -1, [&] { return ::linkat(fromFolder, from, toFolder, to, flags); },
        to);
}

int rename(const char *from, const char *to) {
    return failOrCall(
        SystemCall::Rename, -1, [&] { return std::rename(from, to); }, to);
}

int unlink(const char *path) {
    return failOrCall(SystemCall::Unlink, -1, [&] { return ::unlink(path); });
}

int unlinkat(int folder, const char *path, int flags) {
    return failOrCall(SystemCall::Unlinkat, -1, [&] { return ::unlinkat(folder, path, flags); });
}

off_t lseek(int fd, off_t offset, int whence) {
    // The failure value is off_t and not a plain -1, because it fixes the return type of
    // failOrCall: an int would cut offsets past 2 GiB.
    return failOrCall(SystemCall::Lseek, off_t{-1}, [&] { return ::lseek(fd, offset, whence); });
}

int ftruncate(int fd, off_t length) {
    return failOrCall(SystemCall::Ftruncate, -1, [&] { return ::ftruncate(fd, length); });
}

int mkdir(const char *path, mode_t mode) {
    return failOrCall(SystemCall::Mkdir, -1, [&] { return ::mkdir(path, mode); });
}

int access(const char *path, int mode) {
    return failOrCall(SystemCall::Access, -1, [&] { return ::access(path, mode); });
}

int kill(pid_t pid, int signal) {
    return failOrCall(SystemCall::Kill, -1, [&] { return ::kill(pid, signal); });
}

int gethostname(char *name, std::size_t length) {
    return failOrCall(SystemCall::GetHostName, -1, [&] { return ::gethostname(name, length); });
}

DIR *opendir(const char *path) {
    // The cast gives failOrCall the pointer type to return; a bare nullptr would make it
    // std::nullptr_t, to which a DIR * does not convert.
    return failOrCall(SystemCall::Opendir, static_cast<DIR *>(nullptr),
                      [&] { return ::opendir(path); });
}

dirent *readdir(DIR *folder) {
    const Fault fault = takeFault(SystemCall::Readdir);
    switch (fault.effect) {
    case Effect::None:
    case Effect::Short:
    case Effect::Restamp: break;
    case Effect::Fail: errno = fault.error; return nullptr;
    case Effect::End: return nullptr;
    }
    return ::readdir(folder);
}

int closedir(DIR *folder) {
    return callThenFail(SystemCall::Closedir, -1, [&] { return ::closedir(folder); });
}

std::FILE *fdopen(int fd, const char *mode) {
    return failOrCall(SystemCall::Fdopen, static_cast<std::FILE *>(nullptr), [&] {
        // A stream for writing stays an ordinary one: stdio makes its writes to the system itself,
        // so faults armed for Write do not meet them. Fwrite, Fflush and Fclose are where such a
        // stream can be made to fail.
        if (mode[0] != 'r')
            return ::fdopen(fd, mode);
        // A stream for reading reads through the seam too, so that a fault armed for read
        // reaches the stream's own refills, which stdio would otherwise make itself.
        const cookie_io_functions_t calls{
            [](void *cookie, char *buffer, std::size_t count) {
                return sys::read(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)), buffer,
                                 count);
            },
            nullptr, nullptr,
            [](void *cookie) {
                return sys::close(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)));
            }};
        // The cookie is the descriptor's number itself, not a pointer to it, so there is nothing
        // to allocate or free. Closing the stream runs the close function above, so one
        // sys::fclose counts as an Fclose and then a Close.
        return ::fopencookie(reinterpret_cast<void *>(static_cast<std::intptr_t>(fd)), mode, calls);
    });
}

std::size_t fwrite(const void *data, std::size_t size, std::size_t count, std::FILE *stream) {
    const Fault fault = takeFault(SystemCall::Fwrite);
    switch (fault.effect) {
    case Effect::None:
    case Effect::Restamp: break;
    case Effect::Fail: errno = fault.error; return 0;
    case Effect::Short: return std::fwrite(data, size, count > 1 ? count / 2 : count, stream);
    case Effect::End: return 0;
    }
    return std::fwrite(data, size, count, stream);
}

int fflush(std::FILE *stream) {
    return failOrCall(SystemCall::Fflush, EOF, [&] { return std::fflush(stream); });
}

int fclose(std::FILE *stream) {
    // The stream is flushed and closed for real before EOF is reported, so the caller must not use
    // or close it again.
    return callThenFail(SystemCall::Fclose, EOF, [&] { return std::fclose(stream); });
}

std::thread startThread(std::function<void()> work) {
    const Fault fault = takeFault(SystemCall::ThreadStart);
    if (fault.effect == Effect::Fail)
        throw std::system_error(fault.error, std::generic_category(), "thread start");
    return std::thread(std::move(work));
}

} // namespace sys
} // namespace platform
