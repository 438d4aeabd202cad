// Internal to the platform layer: every system call the platform makes, as platform::sys::name.
// Built as zr_platform these are the system's own functions, called directly; built with
// ZR_SYSCALL_SEAM (zr_platform_seamed, which only tests link) each goes through a seam where a
// test can arm a fault (system_call_faults.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::sys {

// How the kernel lets this process give an unnamed file a name: by its descriptor, which some
// kernels allow only to privileged processes, or through the descriptor's entry in /proc, which
// any process may use. Learnt at the first landing of an unnamed file and kept with the system
// calls, so that a kernel that refuses the naming by descriptor refuses it once per process, not
// once per file (and so that a test can tell the process what it knows, or make it learn anew).
enum class UnnamedNaming { Unknown, ByDescriptor, ThroughProc };

#ifdef ZR_SYSCALL_SEAM

std::atomic<UnnamedNaming> &learntNaming();

int open(const char *path, int flags, mode_t mode = 0);
int close(int fd);
int fstat(int fd, struct stat *info);
int fstatat(int folder, const char *path, struct stat *info, int flags);
int stat(const char *path, struct stat *info);
int lstat(const char *path, struct stat *info);
int fcntl(int fd, int command, int argument);
ssize_t read(int fd, void *buffer, std::size_t count);
ssize_t pread(int fd, void *buffer, std::size_t count, off_t offset);
ssize_t write(int fd, const void *data, std::size_t count);
ssize_t pwrite(int fd, const void *data, std::size_t count, off_t offset);
ssize_t copy_file_range(int source, off64_t *sourceOffset, int destination,
                        off64_t *destinationOffset, std::size_t count, unsigned flags);
int linkat(int fromFolder, const char *from, int toFolder, const char *to, int flags);
int rename(const char *from, const char *to);
int unlink(const char *path);
int unlinkat(int folder, const char *path, int flags);
int mkdir(const char *path, mode_t mode);
int access(const char *path, int mode);
int kill(pid_t pid, int signal);
int gethostname(char *name, std::size_t length);
DIR *opendir(const char *path);
dirent *readdir(DIR *folder);
int closedir(DIR *folder);
off_t lseek(int fd, off_t offset, int whence);
int ftruncate(int fd, off_t length);
std::FILE *fdopen(int fd, const char *mode);
std::size_t fwrite(const void *data, std::size_t size, std::size_t count, std::FILE *stream);
int fflush(std::FILE *stream);
int fclose(std::FILE *stream);

#else

inline std::atomic<UnnamedNaming> &learntNaming() {
    static std::atomic<UnnamedNaming> learnt{UnnamedNaming::Unknown};
    return learnt;
}

using ::access;
using ::close;
using ::closedir;
using ::copy_file_range;
using ::fcntl;
using ::fdopen;
using ::fstat;
using ::fstatat;
using ::ftruncate;
using ::gethostname;
using ::kill;
using ::linkat;
using ::lseek;
using ::lstat;
using ::mkdir;
using ::open;
using ::opendir;
using ::pread;
using ::pwrite;
using ::read;
using ::readdir;
using ::stat;
using ::unlink;
using ::unlinkat;
using ::write;
using std::fclose;
using std::fflush;
using std::fwrite;
using std::rename;

#endif

} // namespace platform::sys
