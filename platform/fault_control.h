// Fault injection, for tests: makes a platform operation fail on a chosen call, as it would on
// a real failure, so that every failure path of the modules can be taken on purpose.
#pragma once

#include <functional>

namespace platform {

enum class Operation {
    OpenRead,      // TextReader::open, BinaryFile::open(Read), canOpenForReading, a copy's source
    OpenWrite,     // WrittenFile::create: TextWriter::open, BinaryFile::open(Write), a copy's
                   // destination, writeWholeFile
    Read,          // TextReader::readLine and readPiece, BinaryFile::read, each chunk of a copy
    Write,         // TextWriter::write, BinaryFile::write, each chunk of a copy, writeWholeFile
    ShortWrite,    // the same writes: half the bytes land, then the write fails as on a full disk
    Seek,          // BinaryFile::seek, BinaryFile::tell
    Close,         // TextWriter::close, BinaryFile::close, WrittenFile::land (a copy's destination,
                   // writeWholeFile)
    Rename,        // putting a written file in place: WrittenFile::land
    MakeDirectory, // makeDirectory, each level of makeDirectories
    RemoveFile,
    ReserveFile,
    UnnamedFile, // a written file's unnamed temporary file: refused as by a file system without
                 // them, so the file is written under a temporary name instead
    KernelCopy,  // a copy's use of the kernel: declined as between two file systems, so the copy
                 // goes through a buffer
    SourceEnd,   // each chunk of a copy, each refill of BinaryFile's read buffer: the source
                 // ends there, as a file cut short while it is read
};

// Makes the nth call of op, counted from 1 from this call on, fail as the operation would
// on a real failure. One pending fault per operation; n of 0 disarms it.
void failNthCall(Operation op, int n);
void clearFaults();

// True while a fault armed for op has not been reached yet.
bool faultPending(Operation op);

// Runs hook before each chunk of a copy but the first, before each piece but the first of a
// copy's compare with the bytes at its destination, and before each refill of a BinaryFile's read
// buffer but the one at its start, on the reading thread, so that a test can change the source
// between two of them. An empty hook removes it.
void runBetweenChunks(std::function<void()> hook);

} // namespace platform
