// Internal to the platform layer: opening native files the way the host platform would.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

struct stat;

namespace platform::detail {

// What a look at a file (stat, lstat or fstat) saw, as a name's state.
NameState nameStateOf(const struct stat &info);

// The native form of hostPath opened read-only when it is a regular file: a descriptor, and
// the file's stamp then, or -1. The open itself does not block, so a FIFO without a writer is
// refused at once like a folder or a device. The descriptor stays non-blocking, which reads of
// a regular file ignore; a read that fails for it all the same asks readsMayBlock.
// holeFree, when given, tells whether the file surely has no hole: it fits in one block of its
// file system and a block is allocated to it, so the copy need not look for holes.
int openRegularFile(std::string_view hostPath, FileStamp &stamp, bool *holeFree = nullptr);

// True when the open file fd still has the stamp it had when it was opened.
bool unchangedSince(int fd, const FileStamp &stamp);

// After a read of fd failed with error: true when it failed only for want of blocking and fd
// now blocks, so the read is worth repeating.
bool readsMayBlock(int fd, int error);

// True when a regular file of size bytes is at the destination's name itself (not through a
// link) and holds the same bytes as the first size bytes of the open file fd: writing there
// would change nothing, so nothing is written. seen, when known, is what stood at the name a
// moment ago: only a regular file of that size is opened, without a second look at the name,
// and checked to be one still.
bool destinationHoldsSameBytes(std::string_view destHostPath, int fd, std::uint64_t size,
                               const DestinationSeen &seen);

// The same, for a destination already seen to be a regular file of that size, and bytes in
// memory rather than in an open file.
bool regularFileHoldsBytes(std::string_view destHostPath, const char *bytes, std::size_t size);

// The same as a stdio stream, or null.
std::FILE *openFileForReading(std::string_view hostPath);

// A written file's temporary name is the prefix, a unique stem and the suffix:
// ".zr-<host>-<pid>-XXXXXX.part", hidden, and telling which writer on which host it belongs to.
std::string temporaryNamePrefix();
std::string_view temporaryNameSuffix();

// Creates a new file exclusively in nativeFolder (empty, or ending in '/') under a name made of
// namePrefix, a random stem and suffix (never guessed and checked): a descriptor open for
// writing, and the name in createdName; -1, and why in error, when no file could be created.
int createUniqueFile(const std::string &nativeFolder, std::string_view namePrefix,
                     std::string_view suffix, std::string &createdName, std::error_code &error);

} // namespace platform::detail
