// Sorted, duplicate-free sets of the files and plug-ins of a scene. Each set is an ordered
// binary search tree, kept balanced (AVL) so that a long image sequence met in frame order,
// that is in key order, stays shallow.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace exporter {

struct JobPaths;

enum class FileKind : std::uint8_t { Object, Image };

// The sequence order of a listed file that is no frame of a sequence. Frame numbers may be
// negative, so no frame number can say it.
inline constexpr std::int32_t NOT_A_FRAME = -1;

// What the scan found out about a listed file.
enum class FileStatus : std::uint8_t { NullObject, Located, NotFound, Clip, Image };

// The text the logs print for each status.
inline constexpr std::string_view NULL_OBJECT_STATUS = "Determined to be null object";
inline constexpr std::string_view LOCATED_STATUS = ">> File Located <<";
inline constexpr std::string_view CLIP_STATUS = "Determined to be a Volari clip";
inline constexpr std::string_view IMAGE_STATUS = "Determined to be an image";
inline constexpr std::string_view NOT_FOUND_STATUS = ">> FILE NOT FOUND <<";

constexpr std::string_view statusText(FileStatus status) {
    switch (status) {
    case FileStatus::NullObject: return NULL_OBJECT_STATUS;
    case FileStatus::Located: return LOCATED_STATUS;
    case FileStatus::NotFound: return NOT_FOUND_STATUS;
    case FileStatus::Clip: return CLIP_STATUS;
    case FileStatus::Image: return IMAGE_STATUS;
    }
    return NOT_FOUND_STATUS;
}

// Why a listed file is exported under a name other than its own.
enum class RenameReason : std::uint8_t {
    None,
    NameClash,       // another source of that name was listed first
    DestinationPlan, // the name was free in the set but not in the destination folder
};

// A scene may list a hundred thousand files: the small fields are kept together, so that an
// entry takes no more room than its texts need.
struct FileNode {
    std::string sourcePath; // resolved source path, case as reported
    std::string fileName;   // plain destination file name, case as reported
    FileStatus status = FileStatus::NotFound;
    bool isNullObject = false; // objects only
    bool isClip = false;       // images only
    RenameReason renamed = RenameReason::None;
    // True when the destination is the source itself (an export into the folder the file lies
    // in, or through a link to it): the file is already where the export puts it and is left
    // as it is. Settled with the destinations, before anything is written.
    bool isOwnDestination = false;
    // While the destinations are settled: the entry's name in its kind's folder is its own key.
    bool holdsKey = false;
    // The record of the export that wrote the destination proves it holds this very source's
    // export, unchanged since, and so does the source: the entry is neither read nor written.
    bool recordVouches = false;
    // This run wrote the entry or found it unchanged: sourceState is the source as it was read
    // and destinationSeen the destination as it stands, for the record this run leaves.
    bool recorded = false;
    std::int32_t metOrder =
        0; // the entries of a set before this one, in the order the scan met them
    std::unique_ptr<FileNode> left;
    std::unique_ptr<FileNode> right;
    std::int32_t height = 1; // of the subtree rooted here, for balancing
    // The entry is exported under destinationName(fileName, exportNumber) in its kind's
    // folder: its own name (0), or a numbered form.
    std::int32_t exportNumber = 0;

    // A frame of a numbered sequence (met as a path carrying " (sequence)"): the sequence that
    // met it first, by its place in the job's imageSequences; NOT_A_FRAME for a file that is
    // no frame.
    std::int32_t sequenceOrder = NOT_A_FRAME;
    // The numbered form of its name it was entered under (0: the plain name): that form,
    // lower-cased, is its key in the set, made when compared rather than held by every entry.
    std::int32_t keyNumber = 0;

    // The source as the scan's open of it showed it; nothing when it could not be read.
    std::optional<platform::NameState> sourceState;
    // What the plan saw at the destination, so that the writer need not look again.
    platform::DestinationSeen destinationSeen;
};

// A numbered sequence whose frames the image set lists, in the order the scan met them.
struct ImageSequence {
    // The source of the sequence's own reference (no suffix), case as reported: two sequences
    // whose spellings differ in case only are two sequences, as their frames are two files on
    // a disk that tells case apart (and tied together by their frames where it does not).
    std::string source;
    std::string name; // that reference's plain file name
    // The first sequence met that shares a frame file with this one, directly or through
    // others (its own order when none): sequences that share a file get one destination prefix,
    // so that the one exported file is each one's frame under its own relocated reference.
    std::int32_t placedWith = 0;
    std::string relativePath; // the relocated reference, once the destinations are settled
    // The sequence's own reference as the host reports its frames: without the frame number and
    // without the suffix, case as reported.
    std::string reference{};
};

struct PluginNode {
    std::string name; // ordering key, compared case-sensitively
    std::string description;
    std::string location; // always empty; never printed
    std::unique_ptr<PluginNode> left;
    std::unique_ptr<PluginNode> right;
    std::int32_t height = 1;
};

using FileSet = std::unique_ptr<FileNode>;
using PluginSet = std::unique_ptr<PluginNode>;

// Enters a file under its name's numbered form counter (0: the plain name). clash is set to 1
// when the key is held by another source, to 0 when this source is already listed, and left
// untouched when a node is created (classified, exported under that form of its name, and
// counted in count, the set's count, which gives its metOrder). tried is the caller's try of
// the source (the file it opened for reading, nothing when it could not be read), when it
// tried it already; otherwise the new node's source is tried. Returns the entry that lists this
// source under that form (the new one, or the one there already), or null on a clash.
FileNode *insertFile(FileSet &set, std::string_view sourcePath, std::string_view fileName,
                     std::int32_t counter, std::int32_t &clash, FileKind kind, std::int32_t flag,
                     std::int32_t &count,
                     const std::optional<platform::NameState> *tried = nullptr);

// The entry listed under this key (lower-cased), or null.
FileNode *findByKey(const FileSet &set, std::string_view key);

// The entry's key in its set, and how a key (lower-cased) orders against it: below zero when
// the key comes first, as the keys' texts compare.
std::string keyOf(const FileNode &node);
int compareWithKey(std::string_view key, const FileNode &node);

// The name the entry is exported under, and its destination, in full and relative to the
// export content directory: made when asked rather than held by every entry.
std::string exportedNameOf(const FileNode &node);
std::string destPathOf(const FileNode &node, FileKind kind, const JobPaths &paths);
std::string relativePathOf(const FileNode &node, FileKind kind, const JobPaths &paths);

// The relative path of the entry for this source listed under fileName or a numbered form
// of it in the set of that kind; the empty text when there is none.
std::string findRelativePath(const FileSet &set, FileKind kind, const JobPaths &paths,
                             std::string_view fileName, std::string_view sourcePath);

// The relocated reference of the sequence whose own reference resolves to sequenceSourcePath
// (without its suffix); the empty text when no frame of it is listed.
std::string findSequenceRelativePath(const std::vector<ImageSequence> &sequences,
                                     std::string_view sequenceSourcePath);

// Equal names leave the set unchanged: the first description stays.
void insertPlugin(PluginSet &set, std::string_view name, std::string_view description);

std::int32_t freeFileSet(FileSet &set);
std::int32_t freePluginSet(PluginSet &set);

// In-order walks: lesser subtree, node, greater subtree.
template <typename Node, typename Visit> void forEachInOrder(Node *node, Visit &&visit) {
    if (node == nullptr) {
        return;
    }
    forEachInOrder(node->left.get(), visit);
    visit(*node);
    forEachInOrder(node->right.get(), visit);
}

} // namespace exporter
