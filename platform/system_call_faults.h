// System-call faults, for tests linked with the seamed platform library (zr_platform_seamed):
// every system call the platform makes goes through one seam, where a test can make the nth
// call of one of them fail as the operating system would, move fewer bytes than asked, or meet
// an end. The product's own build calls the system directly and has none of this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SystemCall {
    Open,
    Close,
    Fstat,
    Fstatat,
    Stat,
    Lstat,
    Fcntl,
    Read,
    Pread,
    Write,
    Pwrite,
    CopyFileRange,
    Linkat,
    Rename,
    Unlink,
    Unlinkat,
    Mkdir,
    Access,
    Kill,
    GetHostName,
    Opendir,
    Readdir,
    Closedir,
    Fdopen,
    Fwrite,
    Fflush,
    Fclose,
    Lseek,
    Ftruncate,
    ThreadStart, // a worker thread for SideBySide: fails as std::thread does, with system_error
};

// Each arms the nth call of call, counted from 1 from this call on; one pending fault per call,
// and n of 0 disarms it.

// The call, and the times - 1 calls after it, fail with error as their errno without being made;
// close, closedir and fclose are made all the same, as the system releases the descriptor or
// stream even when they fail.
void failNthSystemCall(SystemCall call, int n, int error, int times = 1);
// The same, counting only the calls made for a path that ends in pathEnd (the path opened, or
// the new name linkat and rename give; no other call is counted), so that a test can fail one
// file's call among many.
void failNthSystemCallOn(SystemCall call, std::string_view pathEnd, int n, int error);
// A call that moves bytes (read, pread, write, pwrite, copy_file_range, fwrite) moves at most
// half of what it was asked to (at least one byte): a short count. With thenError, the call
// after it fails with thenError, as the next write to a disk that filled does.
void shortenNthSystemCall(SystemCall call, int n, int thenError = 0);
// A call that moves bytes moves none and reports it (0, not an error); readdir reports the end
// of the folder.
void endNthSystemCall(SystemCall call, int n);

// A look (fstat, stat or lstat) that succeeds and reports modifiedNs as the file's modification
// time, as a file system whose clock ticks coarsely would.
void restampNthSystemCall(SystemCall call, int n, std::int64_t modifiedNs);

// True while a fault armed for call has calls left to affect.
bool systemCallFaultPending(SystemCall call);

// Runs hook once, on the calling thread, just before the nth call of call is made (counted from
// 1 from this call on, as faults are), so that a test can change a file between two reads of
// it. One hook per call; an empty hook removes it.
void runBeforeNthSystemCall(SystemCall call, int n, std::function<void()> hook);

// How written files are begun and landed. Probed, the default, is the platform's own choice:
// unnamed where /proc can name a descriptor, named by the descriptor itself where the kernel lets
// this process do that (learnt at the first landing and kept), else through /proc; without
// /proc, named. The others make the system this process runs on one that takes one way, so that
// each runs on any machine that has it: Named refuses every unnamed file (EOPNOTSUPP, as a file
// system without them does, a refusal no fault counts); the unnamed ways are what the process
// knows already of its kernel. Forcing Probed also forgets what was learnt: the next landing
// learns it again.
enum class WrittenFileWay {
    Probed,
    Named,                     // a reserved temporary name, renamed over the destination
    UnnamedLinkedByDescriptor, // unnamed, then named by linkat(AT_EMPTY_PATH)
    UnnamedLinkedThroughProc,  // unnamed, then named by linkat of /proc/self/fd/<fd>
};
void forceWrittenFileWay(WrittenFileWay way);

// The calls that open, look at or read a file, each with the native path it was made for (a
// descriptor's call: the path it was opened by; an empty path for one opened before the
// recording began), in the order made, while a recording runs.
struct FileCall {
    SystemCall call;
    std::string path;
    friend bool operator==(const FileCall &, const FileCall &) = default;
};
void startRecordingFileCalls();
std::vector<FileCall> stopRecordingFileCalls();

} // namespace platform
