// Pairing an exported scene with its original and comparing the files of each pair.
#include <algorithm>
#include <filesystem>
#include <set>
#include <utility>

#include "host/zr_services.h"
#include "standin/object_compare.h"
#include "standin/regular_file.h"
#include "standin/verify.h"

namespace standin {

namespace {

namespace fs = std::filesystem;

// Finds the suffix anywhere in the reference, so text after it does not turn a sequence into a
// still.
bool isSequence(const std::string &reference) {
    return reference.find(ZR_SEQUENCE_SUFFIX) != std::string::npos;
}

// Judged by geometry, not by name: 1 point and no polygon is a null object, while 2 points without
// a polygon, or a single polygon with any number of points, is not.
bool isNullObject(const SceneObject &object) {
    return object.pointCount < 2 && object.polygonCount == 0;
}

// Quotes within the text are left as they are; the result only goes into report lines.
std::string quoted(const std::string &text) { return "\"" + text + "\""; }

// The scene's image list with one entry per file it loads: references that differ only in how
// they write the path (slashes, "..") name one file, and the export writes them as one.
std::vector<std::string> loadedImages(const Scene &scene, const std::string &content) {
    // The kind belongs to the key because a still and a sequence may name the same file and yet
    // load different ones over the frame range.
    std::set<std::pair<std::string, fs::path>> seen;
    std::vector<std::string> images;
    for (const auto &reference : scene.images) {
        // The sequence suffix is looked for first, so a reference that holds both suffixes counts
        // as a sequence.
        const std::string kind = isSequence(reference)                                 ? "sequence"
                                 : reference.find(ZR_CLIP_SUFFIX) != std::string::npos ? "clip"
                                                                                       : "still";
        // The suffix is cut off before resolving, and the path is then normalized as text, without
        // following links. Two names that reach one file through a link therefore stay two
        // entries.
        const fs::path file =
            fs::absolute(resolveReference(referencedFile(reference), content)).lexically_normal();
        // The first reference to a file stays and later ones are dropped, which keeps the list in
        // scene order. compareImages relies on that order, as it pairs by position.
        if (seen.emplace(kind, file).second) {
            images.push_back(reference);
        }
    }
    return images;
}

// The pointers lead into scene.objects, so the list is valid only while the scene lives and its
// objects are not moved. Leaving out null objects means they take up no position when the two
// lists are paired.
std::vector<const SceneObject *> loadedObjects(const Scene &scene) {
    std::vector<const SceneObject *> objects;
    for (const auto &object : scene.objects) {
        if (!isNullObject(object)) {
            objects.push_back(&object);
        }
    }
    return objects;
}

// Follows links as far as the path exists and appends the rest, so a missing file gets a usable
// path too. If the lookup fails, the absolute path normalized as text stands in.
fs::path realPath(const fs::path &path) {
    std::error_code error;
    const fs::path real = fs::weakly_canonical(fs::absolute(path), error);
    return error ? fs::absolute(path).lexically_normal() : real;
}

// Compares the two scenes by what they load rather than by their lines: the frame range, then the
// images, then the objects with their surface images. Entries are paired by their position in the
// filtered lists, and each pair of files passes through openPair. Findings collect in result_ in
// that order.
class Pairing {
public:
    // The scenes and folder strings are held by reference and must live until run() has returned.
    // The root is resolved through links once, to be comparable with the real paths in
    // checkInsideExport.
    Pairing(const Scene &exported, const std::string &exportFolder, const Scene &original,
            const std::string &originalContent)
        : exported_(exported), exportFolder_(exportFolder), exportRoot_(realPath(exportFolder)),
          original_(original), originalContent_(originalContent) {}

    // Works on an rvalue only, because it gives its result away and leaves the object spent.
    OriginalComparison run() && {
        compareFrameRanges();
        compareImages();
        compareObjects();
        return std::move(result_);
    }

private:
    void compareFrameRanges() {
        // The range as text serves both for the test and for the message. The blanks keep the
        // numbers apart: 1, 23 and 4 give "1 23 4", which cannot be taken for "12 3 4".
        const auto range = [](const Scene &scene) {
            return std::to_string(scene.firstFrame) + " " + std::to_string(scene.lastFrame) + " " +
                   std::to_string(scene.frameStep);
        };
        // One difference, however many of the three numbers disagree. The work then goes on, with
        // sequences following the original's range.
        if (range(exported_) != range(original_)) {
            difference("frame range " + range(exported_) + " (original " + range(original_) + ")");
        }
    }

    void compareImages() {
        // Repeats are removed in each scene on its own, against its own folder, before the
        // pairing.
        const auto exported = loadedImages(exported_, exportFolder_);
        const auto original = loadedImages(original_, originalContent_);
        // With 3 exported images and 2 original ones, positions 0 and 1 are paired and the third
        // exported image goes to reportUnpaired.
        const std::size_t paired = std::min(exported.size(), original.size());
        for (std::size_t i = 0; i < paired; ++i) {
            // The context is empty because an image of the list belongs to no object;
            // compareObject passes the object's name there.
            compareImageAtEveryFrame("image", {}, exported[i], original[i]);
        }
        reportUnpaired("image", exported, original, paired,
                       [](const std::string &reference) { return reference; });
    }

    void compareObjects() {
        const auto exported = loadedObjects(exported_);
        const auto original = loadedObjects(original_);
        const std::size_t paired = std::min(exported.size(), original.size());
        for (std::size_t i = 0; i < paired; ++i) {
            compareObject(*exported[i], *original[i]);
        }
        reportUnpaired("object", exported, original, paired,
                       [](const SceneObject *object) { return object->filename; });
    }

    // Lists what is left from position paired onwards, each entry as one difference. As paired is
    // the length of the shorter list, at most one of the two loops runs. The name function turns
    // an entry into its text, since the items are strings for images and pointers for objects.
    template <typename Item, typename Name>
    void reportUnpaired(const std::string &kind, const std::vector<Item> &exported,
                        const std::vector<Item> &original, std::size_t paired, Name name) {
        for (std::size_t i = paired; i < exported.size(); ++i) {
            difference(kind + " " + quoted(name(exported[i])) +
                       ": the original loads nothing in its place");
        }
        for (std::size_t i = paired; i < original.size(); ++i) {
            difference(kind + " " + quoted(name(original[i])) +
                       " of the original: the export loads nothing in its place");
        }
    }

    // A sequence (on either side) is compared at every frame of the original's range; anything
    // else is one file at every frame, compared once.
    void compareImageAtEveryFrame(const std::string &kind, const std::string &context,
                                  const std::string &exported, const std::string &original) {
        if (!isSequence(exported) && !isSequence(original)) {
            compareImage(kind + " " + quoted(exported) + context, exported, original);
            return;
        }
        // Keeps the loop moving when the scene's step is 0 or negative.
        const std::int32_t step = std::max(original_.frameStep, 1);
        // Counting in 64 bits lets the last addition go past a 32-bit limit without wrapping.
        // Frames 10 to 20 with step 5 give 10, 15 and 20; a range whose end lies before its start
        // gives none.
        for (std::int64_t frame = original_.firstFrame; frame <= original_.lastFrame;
             frame += step) {
            const auto f = static_cast<std::int32_t>(frame);
            // The frame's own name goes into the label, so a report shows which file of the
            // sequence differed.
            const std::string exportedFrame = imageAtFrame(exported, f);
            compareImage(kind + " " + quoted(exportedFrame) + context + " at frame " +
                             std::to_string(f),
                         exportedFrame, imageAtFrame(original, f));
        }
    }

    void compareImage(const std::string &label, const std::string &exported,
                      const std::string &original) {
        const std::string name = label + " (original " + quoted(original) + ")";
        // An empty result means that openPair has already recorded the missing file, so nothing is
        // added here.
        auto files = openPair(name, exported, original);
        if (!files) {
            return;
        }
        auto &[exportedFile, originalFile] = *files;
        // The sizes settle it without reading, and the byte count is left alone.
        if (exportedFile.size() != originalFile.size()) {
            difference(name + ": " + std::to_string(exportedFile.size()) + " bytes, the original " +
                       std::to_string(originalFile.size()));
            return;
        }
        const auto compared = compareRanges(exportedFile, 0, originalFile, 0, exportedFile.size());
        // Taken over whatever the outcome, so the total includes pairs that turn out to differ.
        result_.bytes += compared.bytesCompared;
        // Unreadable content counts as a difference, as equality was not established.
        if (compared.readFailed) {
            difference(name + ": cannot be read");
        } else if (compared.difference) {
            difference(name + ": differs at byte " + std::to_string(*compared.difference));
        }
    }

    void compareObject(const SceneObject &exported, const SceneObject &original) {
        const std::string name =
            "object " + quoted(exported.filename) + " (original " + quoted(original.filename) + ")";
        auto files = openPair(name, exported.filename, original.filename);
        if (!files) {
            return;
        }
        const auto compared = compareObjectFiles(files->first, files->second);
        result_.bytes += compared.bytesCompared;
        // The surface references below are still compared after a difference in the object file
        // itself, so both kinds of finding can appear for one object.
        if (compared.difference) {
            difference(name + ": " + *compared.difference);
        }
        for (const auto &[exportedReference, originalReference] : compared.references) {
            const std::string context = " of object " + quoted(exported.filename);
            // The two emptiness tests differ only when one side names an image and the other does
            // not. If both are empty there is nothing to load and nothing is reported.
            if (exportedReference.empty() != originalReference.empty()) {
                difference("surface image " + quoted(exportedReference) + context + " (original " +
                           quoted(originalReference) + "): only one of them names an image");
            } else if (!exportedReference.empty()) {
                compareImageAtEveryFrame("surface image", context, exportedReference,
                                         originalReference);
            }
        }
    }

    // Counts the pair, checks where the export's file really lies and opens both files; none
    // when either is missing (which is recorded).
    std::optional<std::pair<RegularFile, RegularFile>>
    openPair(const std::string &name, const std::string &exported, const std::string &original) {
        // Counts each call, so a file pair reached from two objects is compared twice and adds 2
        // here.
        ++result_.pairs;
        const std::string exportedPath = resolveReference(referencedFile(exported), exportFolder_);
        // Comes before opening, so the location is checked for missing files as well, and its line
        // stands ahead of the pair's other findings.
        checkInsideExport(name, exportedPath);
        auto exportedFile = RegularFile::open(exportedPath);
        auto originalFile =
            RegularFile::open(resolveReference(referencedFile(original), originalContent_));
        // Recorded under its own counter and not through difference(), which keeps it apart from
        // files that only one side lacks.
        if (!exportedFile && !originalFile) {
            ++result_.missingInBoth;
            result_.lines.push_back(name + ": missing in both");
            return std::nullopt;
        }
        if (!exportedFile || !originalFile) {
            difference(name +
                       (exportedFile ? ": missing in the original" : ": missing in the export"));
            return std::nullopt;
        }
        return std::pair{std::move(*exportedFile), std::move(*originalFile)};
    }

    // On the real path, so a link inside the export that leads out of it is caught. Each file
    // is reported once.
    void checkInsideExport(const std::string &name, const std::string &path) {
        const fs::path real = realPath(path);
        // The relative path tells where the file lies: for the root "/x/out",
        // "/x/out/images/a.tga" gives "images/a.tga" and is inside, "/x/b.tga" gives "../b.tga"
        // and is outside. The root itself gives "." and does not count as a file inside.
        const fs::path inside = real.lexically_relative(exportRoot_);
        if (!inside.empty() && *inside.begin() != ".." && inside != ".") {
            return;
        }
        // The set holds real paths, so an outside file reached under several names is counted
        // once, with the first name in the report.
        if (outsideFiles_.insert(real).second) {
            ++result_.outside;
            result_.lines.push_back(name + ": loaded from outside the export, " + real.string());
        }
    }

    // Raises the count and adds the line together; a finding pushed to the lines directly would
    // leave the count behind.
    void difference(std::string line) {
        ++result_.differences;
        result_.lines.push_back(std::move(line));
    }

    const Scene &exported_;
    const std::string &exportFolder_;
    // Compared as text with real paths, so it has to be a real path itself.
    const fs::path exportRoot_;
    const Scene &original_;
    const std::string &originalContent_;
    std::set<fs::path> outsideFiles_;
    OriginalComparison result_;
};

// The singular is used for 1 alone; 0 takes the plural.
std::string counted(std::uint64_t count, const std::string &one, const std::string &many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Everything the Pairing refers to belongs to the caller and outlives this one expression, and the
// result leaves it by move.
OriginalComparison compareWithOriginal(const Scene &exported, const std::string &nativeExportFolder,
                                       const Scene &original,
                                       const std::string &nativeOriginalContent) {
    return Pairing(exported, nativeExportFolder, original, nativeOriginalContent).run();
}

// Puts the counters into one line; the separate findings stay in the comparison's lines.
std::string summaryOf(const OriginalComparison &comparison) {
    return "Compared " + counted(comparison.pairs, "pair", "pairs") + ", " +
           counted(comparison.bytes, "byte", "bytes") + ": " +
           counted(comparison.differences, "difference", "differences") + ", " +
           counted(comparison.outside, "file", "files") + " loaded from outside the export, " +
           std::to_string(comparison.missingInBoth) + " missing in both";
}

} // namespace standin
