/*
 * Finds what went wrong with a scene's files from two sources and prints it in a limited number of
 * lines. Missing files come from the plan, where each is traced back to the reference the scene
 * uses for it, and failed writes are read back from the text of err_info.log. Both lists meet in
 * printProblems, missing files first. The number of files found is kept beside the missing ones,
 * because printContentHint speaks up only when nothing at all was found.
 */
#include "standin/cli/export_problems.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "exporter/core/file_set.h"
#include "exporter/core/log_labels.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"

namespace zrhost {

namespace {

using exporter::FileKind;

// The error heading the exporter gives a destination it could not write.
constexpr std::string_view WRITE_ERROR_HEADING = "error writing file: ";
// What the exporter adds to such a destination when its source changed while it was copied: the
// source's path follows, and a ')' ends the detail.
constexpr std::string_view CHANGED_SOURCE_NOTE = " (its source changed while it was copied: ";

// A failed write's detail with each host path in it native: the destination, and the changed
// source's path in its note where there is one.
std::string nativeDetail(std::string_view detail) {
    // Without both the note and its closing bracket, the whole detail is converted as a single
    // path.
    const std::size_t note = detail.find(CHANGED_SOURCE_NOTE);
    if (note == std::string_view::npos || !detail.ends_with(')')) {
        return platform::toNativePath(detail);
    }
    const std::size_t source = note + CHANGED_SOURCE_NOTE.size();
    std::string native = platform::toNativePath(detail.substr(0, note));
    native += CHANGED_SOURCE_NOTE;
    // The length leaves out the closing bracket, which is put back below: in a detail of 60
    // characters whose source starts at 50, 60 - 1 - 50 takes the 9 characters from 50 to 58.
    native += platform::toNativePath(detail.substr(source, detail.size() - 1 - source));
    native += ')';
    return native;
}

// Cuts one suffix at most, the first that matches, so that the reference resolves to the same
// source text the plan holds.
std::string_view withoutSuffix(std::string_view reference) {
    for (const std::string_view suffix : {exporter::SEQUENCE_SUFFIX, exporter::CLIP_SUFFIX}) {
        if (reference.ends_with(suffix)) {
            return reference.substr(0, reference.size() - suffix.size());
        }
    }
    return reference;
}

// Each source the scene's references resolve to, by the exporter's own rule, with the
// reference; the first reference wins when two spellings resolve alike.
std::map<std::string, std::string>
referencesBySource(FileKind kind, const exporter::JobPaths &paths, const standin::Scene &scene) {
    std::map<std::string, std::string> references;
    const auto add = [&](const std::string &reference) {
        // emplace leaves an existing entry alone, which is what lets the first reference win.
        references.emplace(exporter::resolveSourcePath(kind, withoutSuffix(reference), paths),
                           reference);
    };
    if (kind == FileKind::Object) {
        for (const auto &object : scene.objects) {
            add(object.filename);
        }
    } else {
        for (const auto &image : scene.images) {
            add(image);
        }
    }
    return references;
}

const char *kindName(FileKind kind) { return kind == FileKind::Object ? "object" : "image"; }

// err_info.log is CR LF text: "   N >> HEADING", then "   N >>\tDETAIL" and the advice.
std::string withoutCarriageReturn(std::string line) {
    // failedWrites compares headings to the end of the line, so a carriage return left there would
    // make every comparison fail.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

PlannedFiles plannedFiles(const exporter::ExportJob &plan, const standin::Scene &scene) {
    PlannedFiles files;
    // Objects are handled before images and each kind is sorted by itself, so missing objects come
    // ahead of missing images whatever their metOrder.
    for (const FileKind kind : {FileKind::Object, FileKind::Image}) {
        const auto references = referencesBySource(kind, plan.paths, scene);
        const exporter::FileSet &set =
            kind == FileKind::Object ? plan.plan.objectSet : plan.plan.imageSet;
        std::vector<std::pair<std::int32_t, MissingFile>> missing;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            // Null objects count as neither found nor missing, so a scene with nothing else gets
            // no content hint.
            if (node.isNullObject) {
                return;
            }
            if (node.status != exporter::FileStatus::NotFound) {
                ++files.found;
                return;
            }
            // A missing frame is named by its sequence's reference.
            const bool frame =
                node.sequenceOrder != exporter::NOT_A_FRAME &&
                static_cast<std::size_t>(node.sequenceOrder) < plan.plan.imageSequences.size();
            // The scene refers to a sequence as a whole, so a single frame's path would match no
            // reference. The entry still shows the frame's own path.
            const std::string &source =
                frame
                    ? plan.plan.imageSequences[static_cast<std::size_t>(node.sequenceOrder)].source
                    : node.sourcePath;
            // The match is on the exact path text; without one the entry has no reference, and
            // printProblems falls back to the path.
            const auto reference = references.find(source);
            missing.emplace_back(node.metOrder,
                                 MissingFile{kind,
                                             reference == references.end()
                                                 ? std::nullopt
                                                 : std::optional(reference->second),
                                             platform::toNativePath(node.sourcePath)});
        });
        // The set is walked in its own order, so the list is put back into the order in which the
        // files were met: 4, 1, 3 becomes 1, 3, 4. Entries with equal numbers keep the order of
        // the walk.
        std::stable_sort(missing.begin(), missing.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[order, file] : missing) {
            files.missing.push_back(std::move(file));
        }
    }
    return files;
}

std::vector<std::string> failedWrites(const std::string &errInfoLogPath) {
    // A log that cannot be opened yields no lines, so the result is empty, the same as for a log
    // without failed writes.
    std::ifstream in(errInfoLogPath, std::ios::binary);
    std::vector<std::string> failed;
    // The two markers differ only in their last character: a space announces a heading, a tab a
    // detail.
    const std::string headingMarker = std::string(exporter::ERROR_MARKER) + " ";
    const std::string detailMarker = std::string(exporter::ERROR_MARKER) + "\t";
    bool writeHeading = false;
    for (std::string line; std::getline(in, line);) {
        line = withoutCarriageReturn(std::move(line));
        if (const std::size_t at = line.find(headingMarker); at != std::string::npos) {
            // The rest of the line must equal the heading in full, its trailing space included. A
            // heading of another kind sets the flag back to false, so its detail is passed over.
            writeHeading =
                std::string_view(line).substr(at + headingMarker.size()) == WRITE_ERROR_HEADING;
        } else if (const std::size_t detail = line.find(detailMarker);
                   writeHeading && detail != std::string::npos) {
            failed.push_back(
                nativeDetail(std::string_view(line).substr(detail + detailMarker.size())));
            // One heading accounts for one path; a further marked line is ignored until the next
            // write error heading.
            writeHeading = false;
        }
    }
    return failed;
}

void printProblems(const std::vector<MissingFile> &missing, const std::vector<std::string> &failed,
                   std::ostream &err) {
    std::vector<std::string> lines;
    for (const MissingFile &file : missing) {
        std::string line = std::string("zrhost: missing ") + kindName(file.kind) + ": ";
        // With a reference the line gives the scene's spelling first and then the path tried;
        // without one, the path alone.
        line += file.reference ? *file.reference + " (looked for " + file.path + ")" : file.path;
        lines.push_back(std::move(line));
    }
    for (const std::string &path : failed) {
        lines.push_back("zrhost: write failed: " + path);
    }
    // The limit covers both lists together, and as failed writes come last they are the first to
    // be cut. With a limit of 20, say, 23 lines would print 20 and then "and 3 more".
    for (std::size_t index = 0; index < std::min(lines.size(), PROBLEM_LINE_LIMIT); ++index) {
        err << lines[index] << '\n';
    }
    if (lines.size() > PROBLEM_LINE_LIMIT) {
        err << "zrhost: and " << lines.size() - PROBLEM_LINE_LIMIT << " more in err_info.log\n";
    }
}

void printContentHint(const PlannedFiles &files, const std::string &contentFolder,
                      std::ostream &err) {
    // One file found, of either kind, is enough to drop the hint, since the content folder is then
    // probably right; a scene that names no files gets none either.
    if (files.found == 0 && !files.missing.empty()) {
        err << "zrhost: hint: none of the scene's files is in the content folder " << contentFolder
            << "; --content DIR names the folder its paths start from\n";
    }
}

} // namespace zrhost
