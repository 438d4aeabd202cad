#include "exporter/core/file_set.h"

#include <algorithm>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"

namespace exporter {

namespace {

// ---- Balancing, shared by both node types. Insertion recurses once per level, so no call
// chain is deeper than the tree, which stays logarithmic in its size.

template <typename Node> std::int32_t heightOf(const std::unique_ptr<Node> &node) {
    return node ? node->height : 0;
}

template <typename Node> void updateHeight(Node &node) {
    node.height = 1 + std::max(heightOf(node.left), heightOf(node.right));
}

template <typename Node> void rotateRight(std::unique_ptr<Node> &root) {
    std::unique_ptr<Node> pivot = std::move(root->left);
    root->left = std::move(pivot->right);
    updateHeight(*root);
    pivot->right = std::move(root);
    updateHeight(*pivot);
    root = std::move(pivot);
}

template <typename Node> void rotateLeft(std::unique_ptr<Node> &root) {
    std::unique_ptr<Node> pivot = std::move(root->right);
    root->right = std::move(pivot->left);
    updateHeight(*root);
    pivot->left = std::move(root);
    updateHeight(*pivot);
    root = std::move(pivot);
}

template <typename Node> void rebalance(std::unique_ptr<Node> &root) {
    updateHeight(*root);
    const std::int32_t balance = heightOf(root->left) - heightOf(root->right);
    if (balance > 1) {
        if (heightOf(root->left->left) < heightOf(root->left->right)) {
            rotateLeft(root->left);
        }
        rotateRight(root);
    } else if (balance < -1) {
        if (heightOf(root->right->right) < heightOf(root->right->left)) {
            rotateRight(root->right);
        }
        rotateLeft(root);
    }
}

// Descends by compareWith(node) (negative: go left, positive: go right); on an equal node
// calls onEqual and leaves the tree as it is, at an empty link links makeNode(). True when a
// node was linked.
template <typename Node, typename Compare, typename OnEqual, typename Make>
bool insertBalanced(std::unique_ptr<Node> &link, const Compare &compareWith, const OnEqual &onEqual,
                    const Make &makeNode) {
    if (!link) {
        link = makeNode();
        return true;
    }
    const int order = compareWith(*link);
    if (order == 0) {
        onEqual(*link);
        return false;
    }
    const bool linked =
        insertBalanced(order < 0 ? link->left : link->right, compareWith, onEqual, makeNode);
    if (linked) {
        rebalance(link);
    }
    return linked;
}

FileNode *findKey(const FileSet &set, std::string_view key) {
    FileNode *node = set.get();
    while (node != nullptr) {
        const int order = compareWithKey(key, *node);
        if (order == 0) {
            return node;
        }
        node = order < 0 ? node->left.get() : node->right.get();
    }
    return nullptr;
}

// Sources equal but for ASCII case name one source, as on a disk that ignores case, only where
// the two spellings reach the same file (through a link, say), or neither reaches a file. On a
// disk that tells case apart, Images/Sky.tga and Images/sky.tga are two files, and merging them
// would export one for both; and a spelling that reaches no file loads nothing, so merged with
// one that does it would either hide the file (listed missing) or pass for found (listed found).
bool isSameSource(const FileNode &node, std::string_view sourcePath) {
    if (sourcePath == node.sourcePath) {
        return true;
    }
    if (!equalIgnoringAsciiCase(sourcePath, node.sourcePath)) {
        return false;
    }
    return platform::fileIdentity(node.sourcePath) == platform::fileIdentity(sourcePath);
}

// The caller's protocol lists a source under the plain name or, when that is held by another
// source, under the first free numbered form; so every numbered form below a source's own is
// present and the descent can stop at the first absent key.
FileNode *findListed(const FileSet &set, std::string_view fileName, std::string_view sourcePath) {
    for (std::int32_t counter = 0;; ++counter) {
        FileNode *node = findKey(set, toLowerAscii(destinationName(fileName, counter)));
        if (node == nullptr || isSameSource(*node, sourcePath)) {
            return node;
        }
    }
}

void classify(FileNode &node, FileKind kind, std::int32_t flag,
              const std::optional<platform::NameState> *tried) {
    const bool flagged = flag != 0;
    const auto exists = [&] {
        if (tried == nullptr) {
            node.sourceState = platform::readableFileState(node.sourcePath);
        } else {
            node.sourceState = *tried;
        }
        return node.sourceState.has_value();
    };
    if (kind == FileKind::Object) {
        node.isNullObject = flagged;
        if (flagged) {
            node.status = FileStatus::NullObject;
        } else {
            node.status = exists() ? FileStatus::Located : FileStatus::NotFound;
        }
    } else {
        node.isClip = flagged;
        if (exists()) {
            node.status = flagged ? FileStatus::Clip : FileStatus::Image;
        } else {
            node.status = FileStatus::NotFound;
        }
    }
}

} // namespace

FileNode *insertFile(FileSet &set, std::string_view sourcePath, std::string_view fileName,
                     std::int32_t counter, std::int32_t &clash, FileKind kind, std::int32_t flag,
                     std::int32_t &count, const std::optional<platform::NameState> *tried) {
    const std::string key = toLowerAscii(destinationName(fileName, counter));
    FileNode *listed = nullptr;
    insertBalanced(
        set, [&](const FileNode &node) { return compareWithKey(key, node); },
        [&](FileNode &node) {
            clash = isSameSource(node, sourcePath) ? 0 : 1;
            listed = clash == 0 ? &node : nullptr;
        },
        [&] {
            auto node = std::make_unique<FileNode>();
            listed = node.get();
            node->sourcePath = sourcePath;
            node->fileName = fileName;
            node->keyNumber = counter;
            // A numbered entry goes to a file of its numbered name, so that two sources
            // with one file name are exported to two files.
            node->renamed = counter > 0 ? RenameReason::NameClash : RenameReason::None;
            node->exportNumber = counter;
            classify(*node, kind, flag, tried);
            node->metOrder = count++;
            return node;
        });
    return listed;
}

FileNode *findByKey(const FileSet &set, std::string_view key) { return findKey(set, key); }

std::string keyOf(const FileNode &node) {
    return toLowerAscii(destinationName(node.fileName, node.keyNumber));
}

int compareWithKey(std::string_view key, const FileNode &node) {
    if (node.keyNumber != 0) {
        return key.compare(keyOf(node));
    }
    // The plain name's key, lower-cased as it is compared: most entries hold it, and a long
    // sequence is compared many times while it is entered.
    const std::string_view name = platform::fileNameOf(node.fileName);
    const std::size_t common = std::min(key.size(), name.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ours = static_cast<unsigned char>(key[i]);
        const auto theirs = static_cast<unsigned char>(toLowerAscii(name[i]));
        if (ours != theirs) {
            return ours < theirs ? -1 : 1;
        }
    }
    return key.size() < name.size() ? -1 : key.size() > name.size() ? 1 : 0;
}

std::string exportedNameOf(const FileNode &node) {
    return destinationName(node.fileName, node.exportNumber);
}

std::string destPathOf(const FileNode &node, FileKind kind, const JobPaths &paths) {
    return destinationPath(kind, PathForm::Absolute, exportedNameOf(node), paths);
}

std::string relativePathOf(const FileNode &node, FileKind kind, const JobPaths &paths) {
    return destinationPath(kind, PathForm::Relative, exportedNameOf(node), paths);
}

std::string findRelativePath(const FileSet &set, FileKind kind, const JobPaths &paths,
                             std::string_view fileName, std::string_view sourcePath) {
    const FileNode *node = findListed(set, fileName, sourcePath);
    return node == nullptr ? std::string() : relativePathOf(*node, kind, paths);
}

std::string findSequenceRelativePath(const std::vector<ImageSequence> &sequences,
                                     std::string_view sequenceSourcePath) {
    const auto found =
        std::find_if(sequences.begin(), sequences.end(), [&](const ImageSequence &sequence) {
            return sequence.source == sequenceSourcePath;
        });
    return found == sequences.end() ? std::string() : found->relativePath;
}

void insertPlugin(PluginSet &set, std::string_view name, std::string_view description) {
    insertBalanced(
        set, [&](const PluginNode &node) { return name.compare(node.name); },
        [](const PluginNode &) {},
        [&] {
            auto node = std::make_unique<PluginNode>();
            node->name = name;
            node->description = description;
            return node;
        });
}

std::int32_t freeFileSet(FileSet &set) {
    set.reset();
    return 1;
}

std::int32_t freePluginSet(PluginSet &set) {
    set.reset();
    return 1;
}

} // namespace exporter
