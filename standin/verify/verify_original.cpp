// Pairing an exported scene with its original, line by line, and comparing what each pair of
// lines loads.
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>
#include <utility>

#include "host/zr_services.h"
#include "standin/scene/regular_file.h"
#include "standin/verify/file_compare.h"
#include "standin/verify/line_alignment.h"
#include "standin/verify/object_compare.h"
#include "standin/verify/scene_lines.h"
#include "standin/verify/verify.h"
#include "standin/verify/verify_paths.h"

namespace standin {

namespace {

namespace fs = std::filesystem;

// The suffix counts wherever it stands in the reference, not just at its end. That agrees with
// referencedFile, which cuts the suffix off together with anything after it.
bool isSequence(std::string_view reference) {
    return reference.find(ZR_SEQUENCE_SUFFIX) != std::string_view::npos;
}

// The text goes in unescaped, so a quote inside it stays as it is. The result is meant for report
// lines, not for parsing back.
std::string inQuotes(std::string_view text) {
    std::string quotedText(1, '"');
    quotedText.append(text);
    quotedText.push_back('"');
    return quotedText;
}

// The words complete the sentence that compareLoads builds, as in "loads an image, the original
// nothing". The switch has no default, so a compiler that checks enum switches can point out a
// Kind added later; until it gets a case, such a value reads as "nothing".
std::string loadName(LineLoad::Kind kind) {
    switch (kind) {
    case LineLoad::Kind::Object: return "an object";
    case LineLoad::Kind::Image: return "an image";
    case LineLoad::Kind::Nothing: break;
    }
    return "nothing";
}

// Does one comparison and is then used up. The aligned lines drive it: each goes through
// compareLine, and a corresponding pair goes on through compareLoads to the image or object
// comparison, which both get their files from openPair. Findings gather in result_ on the way, so
// the order of the calls is the order of the report.
class Pairing {
public:
    // Both scenes and both folder strings are kept by reference and must outlive this object. The
    // export folder is resolved through its links here, because checkInsideExport compares it with
    // real paths; a root left as written would make files under a linked folder look outside.
    Pairing(const Scene &exported, const std::string &exportFolder, const Scene &original,
            const std::string &originalContent)
        : exported_(exported), exportFolder_(exportFolder),
          exportRoot_(realPaths_.of(folderPath(exportFolder))), original_(original),
          originalContent_(originalContent) {}

    // Callable only on an rvalue, since the result is moved out at the end and nothing useful is
    // left for a second run.
    OriginalComparison run() && {
        // The alignment sees just the two line counts and this test, which it calls with indexes
        // counted from 0. The exported line must come first in isRewriteOf, as the rewrite goes
        // from original to export and not back.
        const auto aligned = alignLines(
            exported_.lines.size(), original_.lines.size(), [this](std::size_t e, std::size_t o) {
                return isRewriteOf(exported_.lines[e], original_.lines[o]);
            });
        for (const AlignedLine &line : aligned) {
            compareLine(line);
        }
        return std::move(result_);
    }

private:
    // A line that the other side does not have, or has changed, is one difference; a pair that
    // corresponds is compared for what it loads.
    void compareLine(const AlignedLine &line) {
        if (!line.exported) {
            difference("line " + std::to_string(*line.original + 1) + " of the original " +
                       inQuotes(original_.lines[*line.original]) + ": not in the export");
            return;
        }
        const std::string place = "line " + std::to_string(*line.exported + 1) + ": ";
        const std::string &exportedLine = exported_.lines[*line.exported];
        // This has to return before the original index is dereferenced below.
        if (!line.original) {
            difference(place + inQuotes(exportedLine) + ": not in the original");
            return;
        }
        const std::string &originalLine = original_.lines[*line.original];
        const std::string originalPlace = *line.original == *line.exported
                                              ? ""
                                              : "line " + std::to_string(*line.original + 1) + " ";
        // Both sides have a line here, but one is not the rewrite of the other. That is one
        // difference, and the files the two lines name are not opened, so they add nothing to the
        // pairs or the missing ones.
        if (!line.corresponds) {
            difference(place + inQuotes(exportedLine) + " (original " + originalPlace +
                       inQuotes(originalLine) + ")");
            return;
        }
        compareLoads(place, loadOf(exportedLine), loadOf(originalLine));
    }

    // Different kinds are one difference and no file is opened. When both lines load nothing, no
    // branch applies and the pair passes without a trace in the result.
    void compareLoads(const std::string &place, const LineLoad &exported,
                      const LineLoad &original) {
        if (exported.kind != original.kind) {
            difference(place + "loads " + loadName(exported.kind) + ", the original " +
                       loadName(original.kind));
        } else if (exported.kind == LineLoad::Kind::Image) {
            compareImageAtEveryFrame(place + "image", exported.reference, original.reference);
        } else if (exported.kind == LineLoad::Kind::Object) {
            compareObject(place, exported.reference, original.reference);
        }
    }

    // A sequence (on either side) is compared at every frame of the original's range; anything
    // else is one file at every frame, compared once.
    void compareImageAtEveryFrame(const std::string &described, std::string_view exported,
                                  std::string_view original) {
        if (!isSequence(exported) && !isSequence(original)) {
            compareImage(described + " " + inQuotes(exported), exported, original);
            return;
        }
        // A step of 0 or less becomes 1, as the loop below would otherwise never reach its end.
        const std::int32_t step = std::max(original_.frameStep, 1);
        // The counter has 64 bits so that adding the step to a frame near the 32-bit limit cannot
        // wrap round and keep the loop going. With frames 1 to 10 and step 4 it visits 1, 5 and 9;
        // if the first frame lies after the last, nothing is compared.
        for (std::int64_t frame = original_.firstFrame; frame <= original_.lastFrame;
             frame += step) {
            const auto f = static_cast<std::int32_t>(frame);
            // Both sides are asked for the same frame number, even if the exported scene has
            // another range of its own.
            const std::string exportedFrame = exported_.imageAt(exported, f);
            compareImage(described + " " + inQuotes(exportedFrame) + " at frame " +
                             std::to_string(f),
                         exportedFrame, original_.imageAt(original, f));
        }
    }

    void compareImage(const std::string &label, std::string_view exported,
                      std::string_view original) {
        const std::string name = label + " (original " + inQuotes(original) + ")";
        // Nothing to compare also covers a pair already handled at an earlier place, so an empty
        // result is no sign of a missing file.
        auto files = openPair("image", name, exported, original);
        if (!files) {
            return;
        }
        auto &[exportedFile, originalFile] = *files;
        // Files of unequal size cannot be equal, so neither is read and the byte count stays as it
        // is. The report gives both sizes, such as "120 bytes, the original 100".
        if (exportedFile.size() != originalFile.size()) {
            difference(name + ": " + std::to_string(exportedFile.size()) + " bytes, the original " +
                       std::to_string(originalFile.size()));
            return;
        }
        const auto compared = compareRanges(exportedFile, 0, originalFile, 0, exportedFile.size());
        // Added before the outcome is looked at, so a pair that ends in a difference or a failed
        // read still contributes what was compared.
        result_.bytes += compared.bytesCompared;
        // A failed read counts as a difference, because the two files were not shown to be equal.
        if (compared.readFailed) {
            difference(name + ": cannot be read");
        } else if (compared.difference) {
            difference(name + ": differs at byte " + std::to_string(*compared.difference));
        }
    }

    // The shorter text without the original's name is kept apart, as it also opens the label of
    // each surface reference below.
    void compareObject(const std::string &place, std::string_view exported,
                       std::string_view original) {
        const std::string object = place + "object " + inQuotes(exported);
        const std::string name = object + " (original " + inQuotes(original) + ")";
        auto files = openPair("object", name, exported, original);
        if (!files) {
            return;
        }
        const auto compared = compareObjectFiles(files->first, files->second);
        result_.bytes += compared.bytesCompared;
        // A difference in the object file does not end the work: the surface references that were
        // found are still compared, so one object can give several lines.
        if (compared.difference) {
            difference(name + ": " + *compared.difference);
        }
        for (const SurfaceReferencePair &reference : compared.references) {
            const std::string described =
                object + ", surface " + inQuotes(reference.surface) + " " + reference.subChunk;
            // True when exactly one of the two is empty. Two empty references name no image on
            // either side and pass silently.
            if (reference.exported.empty() != reference.original.empty()) {
                difference(described + " " + inQuotes(reference.exported) + " (original " +
                           inQuotes(reference.original) + "): only one of them names an image");
            } else if (!reference.exported.empty()) {
                compareImageAtEveryFrame(described, reference.exported, reference.original);
            }
        }
    }

    // Counts the pair, checks where the export's file really lies and opens both files; none
    // when either is missing (which is recorded), or when the same two files were compared at
    // an earlier place (a file loaded twice is one pair, and a difference in it is named once).
    std::optional<std::pair<RegularFile, RegularFile>> openPair(const std::string &kind,
                                                                const std::string &name,
                                                                std::string_view exported,
                                                                std::string_view original) {
        // The suffix has to go before the path is resolved, since it is part of the reference and
        // not of the file name: "images\c002.tga (sequence)" leads to the file of
        // "images\c002.tga".
        const std::string exportedPath =
            resolveReference(referencedFile(std::string(exported)), exportFolder_);
        const std::string originalPath =
            resolveReference(referencedFile(std::string(original)), originalContent_);
        // The key is the kind and both paths, absolute and normalized but with links not followed.
        // "a/./b.tga" and "a/b.tga" give one key, while one exported file set against two
        // originals gives two. The kind keeps an image and an object apart, as they are compared
        // in different ways.
        if (!compared_
                 .emplace(kind, fs::absolute(exportedPath).lexically_normal().string(),
                          fs::absolute(originalPath).lexically_normal().string())
                 .second) {
            return std::nullopt;
        }
        // Counted after the repeat test and before opening, so the number covers distinct pairs,
        // including those with a missing file.
        ++result_.pairs;
        // Done before opening, so a file outside the export is reported even if it is missing or
        // equal to the original's.
        checkInsideExport(name, exportedPath);
        auto exportedFile = RegularFile::open(exportedPath);
        auto originalFile = RegularFile::open(originalPath);
        // This bypasses difference() so that the difference count stays unchanged; passed() still
        // fails through missingInBoth.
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
        const fs::path real = realPaths_.of(path);
        if (liesInside(real, exportRoot_)) {
            return;
        }
        // Keyed by the real path, so two links to one outside file make a single entry, under the
        // name that met it first.
        if (outsideFiles_.insert(real).second) {
            ++result_.outside;
            result_.lines.push_back(name + ": loaded from outside the export, " + real.string());
        }
    }

    // Keeps counter and text in step. Each line in the result belongs to exactly one of
    // differences, outside and missingInBoth, so the three add up to the number of lines.
    void difference(std::string line) {
        ++result_.differences;
        result_.lines.push_back(std::move(line));
    }

    // Must stay declared before exportRoot_: members are initialized in declaration order, and the
    // constructor calls realPaths_ to compute that root.
    RealPaths realPaths_;
    const Scene &exported_;
    const std::string &exportFolder_;
    const fs::path exportRoot_;
    const Scene &original_;
    const std::string &originalContent_;
    // Texts rather than paths: a path keeps each of its parts as well, and a long sequence
    // keeps a pair per frame.
    std::set<std::tuple<std::string, std::string, std::string>> compared_;
    std::set<fs::path> outsideFiles_;
    OriginalComparison result_;
};

// Only exactly 1 takes the singular, so 0 reads "0 pairs".
std::string counted(std::uint64_t count, const std::string &one, const std::string &many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// The temporary Pairing refers to these parameters only until the return expression is done, and
// the result is moved out of it, so nothing returned points back to them.
OriginalComparison compareWithOriginal(const Scene &exported, const std::string &nativeExportFolder,
                                       const Scene &original,
                                       const std::string &nativeOriginalContent) {
    return Pairing(exported, nativeExportFolder, original, nativeOriginalContent).run();
}

// The last figure has no noun of its own and so needs no singular form.
std::string summaryOf(const OriginalComparison &comparison) {
    return "Compared " + counted(comparison.pairs, "pair", "pairs") + ", " +
           counted(comparison.bytes, "byte", "bytes") + ": " +
           counted(comparison.differences, "difference", "differences") + ", " +
           counted(comparison.outside, "file", "files") + " loaded from outside the export, " +
           std::to_string(comparison.missingInBoth) + " missing in both";
}

} // namespace standin
