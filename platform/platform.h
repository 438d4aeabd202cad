// The host platform's file services as the modules see them. Every path given to these
// functions is a host path (drive letters, backslashes); the translation to a native path
// happens here, at the moment a file or folder is touched, and nowhere else.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// ---- Path conventions --------------------------------------------------------------------

// Every backslash becomes '/'; a leading drive ("C:") maps to the native root '/'; a path
// without a drive stays relative to the current directory.
std::string toNativePath(std::string_view hostPath);

// A native absolute path as the host reports it: "/data/out" is "Z:\data\out".
std::string toHostPath(std::string_view nativeAbsolutePath);

// The host platform's splitting: optional drive (a letter and a colon), directory up to and
// including the last '\' or '/', file name, extension from the last dot of the remainder
// (dot included).
struct PathParts {
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
};
PathParts splitPath(std::string_view hostPath);

// The name and extension of splitPath together: what follows the drive and the directory.
std::string_view fileNameOf(std::string_view hostPath);

// The folder that holds what a host path names: all before its last '\' or '/' ("C:\a\b.tga"
// is in "C:\a"); empty when it has no separator.
std::string_view parentFolderOf(std::string_view hostPath);

// What follows the last '/' of a native path: all of it when it has none. A backslash is a
// character of a native name.
std::string_view nativeFileNameOf(std::string_view nativePath);

// ---- Folders and files -------------------------------------------------------------------

// Single-level creation; true when the folder exists afterwards (an existing one is fine).
bool makeDirectory(std::string_view hostPath);

// Creates the folder and any missing parents; true when it exists afterwards.
bool makeDirectories(std::string_view hostPath);

bool removeFile(std::string_view hostPath);

// Only regular files are read. A folder, a FIFO or a device is not a file on the host
// platform: opening one for reading fails, without waiting for a writer at a FIFO, as a
// missing file does.

// True when the file can be opened for reading (it is opened and closed at once).
bool canOpenForReading(std::string_view hostPath);

// Reserves a new, empty file in the folder atomically (create-exclusive, never guessed and
// checked): its name is ".zr-<host>-<pid>-XXXXXX" followed by suffix, after the host and the
// process that reserves it, as a written file's temporary name is (see below), so that one a
// process left when it was killed can be told from one in use. Returns the file's host path, or
// nothing when no file could be created there (error, when given, then tells why).
std::optional<std::string> reserveUniqueFile(std::string_view hostFolder, std::string_view suffix,
                                             std::error_code *error = nullptr);

// The suffix of the working copies that the host saves a scene into before it is rewritten. A
// reserved file with it is a temporary file as a written file's is: the clean-up of stale
// temporary files removes one whose process has ended.
inline constexpr std::string_view WORKING_COPY_SUFFIX = "zr_";

// Removes the regular file at the path when its name shows it for a working copy that this
// process reserved (reserveUniqueFile with WORKING_COPY_SUFFIX), for a process about to end
// before the copy's owner could remove it; anything else at the path is left. True when a file
// was removed.
bool removeOwnWorkingCopy(std::string_view hostPath);

// What makes a file the same file whatever path reaches it: two paths name one file when
// their identities are equal, through symlinks, hard links and ".." alike.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
    friend auto operator<=>(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file the path reaches (symlinks followed), or nothing when none is there.
std::optional<FileIdentity> fileIdentity(std::string_view hostPath);

// The identity of the regular file at the path when it can be opened for reading (it is opened
// and closed at once, as canOpenForReading does), or nothing.
std::optional<FileIdentity> readableFileIdentity(std::string_view hostPath);

// The file a name itself holds (a link itself, not what it reaches) as one look saw it: what
// tells afterwards whether the name was given another file or its file was changed.
struct NameState {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool regular = false;
    friend bool operator==(const NameState &, const NameState &) = default;
};

// The state of the regular file at the path (symlinks followed) as the open file showed it, when
// it can be opened for reading (it is opened, looked at and closed at once), or nothing.
std::optional<NameState> readableFileState(std::string_view hostPath);

// What is at a path's name itself, from one look: whether it is a regular file and its size,
// the file it reaches (through a symlink, the link's target; nothing for a link that reaches
// nothing), and the name's own file as it stood.
struct NamedFile {
    bool regular = false;
    std::uint64_t size = 0;
    std::optional<FileIdentity> reached;
    NameState own;
};

// Nothing when nothing is at the name, or it cannot be looked up.
std::optional<NamedFile> namedFile(std::string_view hostPath);

// The name's own file at a native path, from one look that allocates nothing, for a caller that
// looks at many; nothing when nothing is at the name, or it cannot be looked up.
std::optional<NameState> nameStateAt(const char *nativePath);

// True for a name of the pattern written files have until they land (see below), or of a
// reserved working copy, whichever host or process wrote it.
bool isTemporaryName(std::string_view name);

// The names in a folder (".", ".." left out), whatever they name, in byte order; none at all for
// a folder that does not exist; nothing known (nullopt) when the folder cannot be listed.
std::optional<std::vector<std::string>> folderEntryNames(std::string_view hostPath);

// The same names, in the folder's own order, each given to visit as it is read, so that a
// folder of a hundred thousand files is never held whole. False when the folder cannot be
// listed (visit may have been given some names by then).
bool visitFolderEntries(std::string_view hostPath,
                        const std::function<void(std::string_view)> &visit);

// ---- Whole-file copy ---------------------------------------------------------------------

// The copy goes through the kernel where it can (which may share the data instead of copying
// it) and through a buffer of this size where the kernel refuses: one call of the kernel's copy,
// or one read and the writes of that chunk, per chunk of this size.
inline constexpr std::size_t COPY_CHUNK_SIZE = std::size_t{1} << 20;

enum class CopyStatus {
    Copied,        // the destination holds the whole source
    Unchanged,     // the destination held the source's bytes already, and was left as it is
    SourceMissing, // the source cannot be opened for reading; nothing was written
    ReadFailed,    // the source could not be read to its end; the destination is as it was
    SourceChanged, // the source ended before the size it had when it was opened, or its size,
                   // identity, modification or change time changed while it was copied or
                   // compared; the destination is as it was
    WriteFailed,   // the destination could not be written; it is as it was
};

// Where writing a file failed, and the system's reason: an errno value (ENOSPC for a write that
// moved fewer bytes than asked and told no error, which stands for a full disk).
enum class WriteStep : std::uint8_t { None, Read, Create, Write, Land };
struct WriteFailure {
    WriteStep step = WriteStep::None;
    int error = 0;
    friend bool operator==(const WriteFailure &, const WriteFailure &) = default;
};

struct CopyOutcome {
    CopyStatus status = CopyStatus::SourceMissing;
    // Bytes that reached the destination's temporary file, also when the copy failed.
    std::uint64_t bytesCopied = 0;
    // SourceMissing, ReadFailed and WriteFailed: where and why (SourceChanged: the read step).
    WriteFailure failure;
    // Copied or Unchanged: the source as it was read, which it still was once read.
    std::optional<NameState> sourceRead;
    // Copied, when asked for: the destination that landed, as it stood after its rename (nothing
    // when the name was given another file at once).
    std::optional<NameState> landed;
};

// What the caller saw at the destination's name just before, so that the copy need not look
// again. A regular file of the source's size is compared with the source, and left as it is
// when it holds the same bytes; anything else is written over.
struct DestinationSeen {
    bool known = false;   // false: the copy looks at the name itself
    bool regular = false; // a regular file stood at the name itself
    std::uint64_t regularSize = 0;
    NameState state; // the regular file's own, as the look saw it
};

// Copies a regular file to the destination as every file is written (see below). The copy is
// whole only when it read the size the source had when it was opened, and the source's stamp
// (size, identity, modification and change time) is that of then once it is read. A destination
// found to hold the source's bytes is left as it is only when the source's stamp did not move
// while it was compared. lookAfterLanding asks for the landed file's state, which costs a look
// at it once it has its name.
CopyOutcome copyWholeFile(std::string_view sourceHostPath, std::string_view destHostPath,
                          const DestinationSeen &seen = {}, bool lookAfterLanding = false);

// ---- Written files -----------------------------------------------------------------------
// A file is written as a temporary file in its destination's folder and put in place only
// when it is complete and closed without error; until then, and whenever writing fails, the
// destination keeps what it held, and the temporary file is removed. Where the file system
// can, the temporary file has no name at all until it lands (a crash leaves nothing behind),
// and lands by taking the destination's name when that is free; otherwise it is written under
// a reserved temporary name, and the rename puts it over the destination. The rename replaces
// whatever the destination name is (a symlink included, which is not written through), except a
// folder, which the rename refuses. The file that lands has the permissions a plain create gives.

// Writes a file of size bytes at once as every file is written: 0 when it landed, otherwise why
// not, as an errno value.
int writeWholeFile(std::string_view hostPath, const void *data, std::size_t size);

// A regular file read from its start a piece at a time, with its state as the open file showed
// it (its modification time tells when it was last written).
class FileReader {
public:
    FileReader() = default;
    FileReader(const FileReader &) = delete;
    FileReader &operator=(const FileReader &) = delete;
    ~FileReader();

    // False when no regular file can be opened there; error then tells why (ENOENT when
    // nothing is there).
    bool open(std::string_view hostPath, int &error);
    const NameState &state() const { return state_; }
    // Up to count bytes; fewer only at the end of the file or when a read failed (failed()).
    std::size_t read(char *buffer, std::size_t count);
    bool failed() const { return failed_; }

private:
    int fd_ = -1;
    NameState state_;
    bool failed_ = false;
};

// A file under a temporary name is named ".zr-<host>-<pid>-XXXXXX.part", after the host and the
// process that writes it. A process killed between naming and landing it leaves it behind, as it
// leaves a working copy it reserved (".zr-<host>-<pid>-XXXXXXzr_"). Removes, of the names listed
// in the folder, the regular files of those patterns whose writer has ended: at once where that
// is known (the name carries this host's name, and no process runs under its id), and only once
// it was last modified more than ten minutes ago where the writer cannot be seen from here
// (another host's); nothing else. Returns how many were removed.
std::size_t removeStaleTemporaryFiles(std::string_view hostFolder,
                                      const std::vector<std::string> &names);

// A file being written for a destination, as described above: created open for writing, then
// either landed (put in place as the destination) or discarded (the destination stays as it
// was). It owns its descriptor, or the stream made from it, and a temporary name if it has one;
// one that is destroyed before it landed is discarded.
class WrittenFile {
public:
    WrittenFile() = default;
    WrittenFile(WrittenFile &&other) noexcept;
    WrittenFile &operator=(WrittenFile &&other) noexcept;
    ~WrittenFile() { discard(); }

    // Begins a file for hostPath: unnamed where the file system allows it, else under a reserved
    // temporary name beside the destination. Holds nothing, and error tells why, when nothing
    // can be created there; a folder at the destination is found
    // when the file lands.
    static WrittenFile create(std::string_view hostPath, std::error_code &error);

    bool isOpen() const { return fd_ >= 0; }
    // Open for reading too, so that what was written can be compared with the destination.
    int descriptor() const { return fd_; }
    // The file as a stdio stream for writing, made once; it owns the descriptor from then on.
    // Null when no stream can be made (the file stays open).
    std::FILE *stream();

    // Closes the file and puts it in place as the destination, replacing a file or a symlink
    // there (never writing through it) and failing on a folder. On failure, why, with the
    // destination as it was and no temporary file left. Either way
    // the object holds nothing afterwards. landed, when given, is told the file's state once it
    // has its name (a rename changes its change time), or nothing when the name was given
    // another file at once.
    std::error_code land(std::optional<NameState> *landed = nullptr);
    // Closes the file and removes it: the destination stays as it was.
    void discard();

private:
    std::error_code close();
    std::error_code landNamed(std::optional<NameState> *landed);
    std::error_code landUnnamed(std::optional<NameState> *landed);

    int fd_ = -1;
    std::FILE *stream_ = nullptr;
    std::string destination_; // native
    std::string temporary_;   // native; empty while the file is unnamed
};

namespace detail {
// What shows that a file changed while it was read: its size, its identity, its modification
// time and its change time. A writer can put the modification time back (a copy that keeps the
// times, an archive unpacked in place); the change time it cannot, so a file rewritten in place
// at its own size shows there.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    FileIdentity identity;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of a regular file as the state of its name.
NameState stateOf(const FileStamp &stamp);
} // namespace detail

// ---- Text files: lines end with CR LF when written; CR LF and LF both read as one newline.

class TextReader {
public:
    TextReader() = default;
    TextReader(const TextReader &) = delete;
    TextReader &operator=(const TextReader &) = delete;
    ~TextReader();

    bool open(std::string_view hostPath);
    bool isOpen() const { return file_ != nullptr; }
    // Reads the next line without its newline. endedWithNewline tells whether a newline
    // ended it (false for a last line without one). False at the end of the file or on a
    // read error (failed() then tells which).
    bool readLine(std::string &line, bool &endedWithNewline);
    // Reads at most maxLength characters of the current line, the newline counted and given
    // as '\n', which ends the piece: a long line comes in pieces and never whole. False at
    // the end of the file or on a read error (failed() then tells which).
    bool readPiece(std::string &piece, std::size_t maxLength);
    bool failed() const { return failed_; }
    // Once open or a read failed: the system's reason.
    int error() const { return error_; }
    void close();

private:
    std::FILE *file_ = nullptr;
    bool failed_ = false;
    int error_ = 0;
};

class TextWriter {
public:
    TextWriter() = default;
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;
    ~TextWriter();

    // Begins a new file that replaces the destination when closed.
    bool open(std::string_view hostPath);
    bool isOpen() const { return stream_ != nullptr; }
    // Writes text, every '\n' as CR LF. False when the write failed; once a write failed
    // the writer stays failed.
    bool write(std::string_view text);
    // Closes the file and puts it in place; false when it was not open, a write failed, or
    // the close or the rename failed (the destination is then as it was).
    bool close();
    // Drops the file: the destination stays as it was. The destructor does the same.
    void discard();
    bool failed() const { return failed_; }
    // Once open failed, or a write or close did: where and why.
    const WriteFailure &failure() const { return failure_; }
    // The bytes written so far, line ends as written: the size of the file once it landed.
    std::uint64_t bytesWritten() const { return bytesWritten_; }

private:
    WrittenFile file_;
    std::FILE *stream_ = nullptr; // file_'s stream while it is open
    bool failed_ = false;
    WriteFailure failure_;
    std::uint64_t bytesWritten_ = 0;
    std::string converted_; // the text being written, with CR LF line ends; kept for its room
};

// ---- Binary files ------------------------------------------------------------------------
// Read and written through a buffer of its own at explicit offsets, so that seeking back to
// patch a few bytes that are still buffered costs no system call: a small file is read with
// one call and written with one.

class BinaryFile {
public:
    enum class Mode { Read, Write };

    BinaryFile() = default;
    BinaryFile(const BinaryFile &) = delete;
    BinaryFile &operator=(const BinaryFile &) = delete;
    ~BinaryFile();

    // Read opens an existing regular file; Write begins a new file that replaces the
    // destination when closed. seen, for Write, is what the caller saw at the destination just
    // before: where a regular file stands, the file is begun only once its bytes outgrow the
    // buffer, or when it is closed and they are not the destination's, so that writing bytes
    // already there creates nothing at all.
    bool open(std::string_view hostPath, Mode mode, const DestinationSeen &seen = {});
    bool isOpen() const { return fd_ >= 0 || notBegun_; }
    // Bytes read; fewer than count at the end of the file or on a read error (failed() then
    // tells which: a short copy must not pass for a whole one). A file that changed while it was
    // read has failed too: one that ends before the size it had when it was opened, or whose
    // size, identity, modification or change time differ from those of then when its end is
    // reached or it is closed.
    std::size_t read(void *buffer, std::size_t count);
    // False unless all count bytes were written.
    bool write(const void *data, std::size_t count);
    bool seek(std::uint64_t offset);
    std::optional<std::uint64_t> tell();
    // False when it was not open, a read or write failed or the close failed. A written file
    // is put in place only when this succeeds, and only when the destination does not hold
    // exactly its bytes already: then the destination is left as it is and the written file
    // dropped.
    bool close();
    // Closes the file; a written one is dropped and the destination stays as it was. The
    // destructor does the same.
    void discard();
    bool failed() const { return failed_; }
    // Reading: the file ended before the size it had when opened, or changed since; failed()
    // is then true as well.
    bool changed() const { return changed_; }
    // Reading: the size the file had when it was opened, and its whole state then.
    std::uint64_t sizeWhenOpened() const { return opened_.size; }
    NameState stateWhenOpened() const { return detail::stateOf(opened_); }
    // The first failure (a failed open or seek too), once there was one: where and why.
    const WriteFailure &failure() const { return failure_; }
    // Writing, once closed: the written file was put in place (false when it was not, or the
    // destination held its bytes already), and its size.
    bool landed() const { return landed_; }
    std::uint64_t bytesWritten() const { return writtenEnd_; }
    // Writing, once landed: the file's state under its name, when it was still there to see.
    const std::optional<NameState> &landedState() const { return landedState_; }

private:
    bool fill();
    bool begin();
    void fail(WriteStep step, int error);
    void noteFailure(int error);
    bool flush();
    void put(const char *data, std::size_t count);
    bool holdsSameBytes();

    int fd_ = -1; // the file read, or written_'s descriptor
    Mode mode_ = Mode::Read;
    WrittenFile written_;
    std::string destination_; // writing: the host path it lands at
    DestinationSeen seen_;    // writing: what stood there
    // Writing: every byte so far is in the buffer, from the file's start, and no file is begun.
    bool notBegun_ = false;
    detail::FileStamp opened_; // reading: the file as it was opened
    bool failed_ = false;
    bool changed_ = false;
    WriteFailure failure_;
    bool landed_ = false;
    std::optional<NameState> landedState_;
    std::uint64_t writtenEnd_ = 0; // writing: the end of the bytes written
    std::unique_ptr<char[]> buffer_;
    // The buffer holds the bytes at [bufferStart_, bufferStart_ + bufferLength_) of the file.
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    std::uint64_t position_ = 0;
};

} // namespace platform
