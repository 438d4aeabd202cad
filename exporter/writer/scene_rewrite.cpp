/*
 * Turns a saved scene into the exported one, one output line for each line read. rewriteSceneFile
 * owns the reader, the writer and the loop; rewriteLine parses a line and picks a helper by its
 * kind, and the helper returns the finished text. The helpers only look references up, so both
 * file sets must be filled before the call. What they learn on the way, plug-ins and references
 * left as they were, goes into the job.
 */
#include "exporter/writer/scene_rewrite.h"

#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/host_feedback.h"
#include "exporter/core/path_rules.h"
#include "exporter/core/write_errors.h"
#include "exporter/writer/suffixed_reference.h"
#include "platform/platform.h"
#include "scenegrammar/scene_grammar.h"

namespace exporter {

namespace {

// What a rewrite needs besides the line itself.
struct LineContext {
    const FileSet &objectSet;
    const FileSet &imageSet;
    // Serves only to say in the job's report which scene holds an unrelocated reference.
    std::string_view outputPath;
    ExportJob &job;
};

// The tokens are views into the line and must not outlive it. A run of blanks parts tokens once,
// so "a  b" gives "a" and "b"; a tab does not part them.
std::vector<std::string_view> blankSeparatedTokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t start = line.find_first_not_of(' ');
    while (start != std::string_view::npos) {
        // For the last token end is npos, and substr cuts the oversized count down to the rest of
        // the line.
        const std::size_t end = line.find(' ', start);
        tokens.push_back(line.substr(start, end - start));
        start = end == std::string_view::npos ? end : line.find_first_not_of(' ', end);
    }
    return tokens;
}

// The second token describes the plug-in, the fourth names it; a shorter line names none.
void recordPlugin(std::string_view line, ExportJob &job) {
    const std::vector<std::string_view> tokens = blankSeparatedTokens(line);
    if (tokens.size() >= 4) {
        insertPlugin(job.plugins, tokens[3], tokens[1]);
    }
}

// The line with its reference replaced, or the line as it was when the set holds no entry
// for the reference: an emptied reference would lose the file for good.
std::string relocated(std::string_view keyword, std::string_view reference, const std::string &line,
                      std::string relativePath, const LineContext &context) {
    if (relativePath.empty()) {
        addUnrelocatedReference(reference, context.outputPath, context.job);
        return line;
    }
    return std::string(keyword) + " " + relativePath;
}

std::string rewriteImageLine(std::string_view keyword, std::string_view argument,
                             const std::string &line, std::string_view suffix,
                             const LineContext &context) {
    // A suffixed reference bypasses relocated(): its lookup falls back to a path built from the
    // name, so it is never reported as unrelocated.
    if (!suffix.empty()) {
        return std::string(keyword) + " " +
               relocatedSuffixedReference(argument, suffix, context.imageSet, context.job);
    }
    const std::string name = destinationName(argument, 0);
    // The name alone would not do, since files from different folders can share it; the resolved
    // source tells them apart.
    const std::string source = resolveSourcePath(FileKind::Image, argument, context.job.paths);
    return relocated(
        keyword, argument, line,
        findRelativePath(context.imageSet, FileKind::Image, context.job.paths, name, source),
        context);
}

std::string rewriteObjectLine(std::string_view keyword, std::string_view argument,
                              const std::string &line, const LineContext &context) {
    const std::string name = destinationName(argument, 0);
    const std::string source = resolveSourcePath(FileKind::Object, argument, context.job.paths);
    return relocated(
        keyword, argument, line,
        findRelativePath(context.objectSet, FileKind::Object, context.job.paths, name, source),
        context);
}

std::string rewriteLine(const std::string &line, const LineContext &context) {
    const scenegrammar::SceneLine parsed = scenegrammar::parseSceneLine(line);
    // The caller still adds a newline, so a line without a keyword becomes an empty line and the
    // line count holds.
    if (parsed.keyword.empty()) {
        return {};
    }
    if (parsed.argument.empty()) {
        return line;
    }
    switch (scenegrammar::exportKindOf(parsed.keyword)) {
    case scenegrammar::LineKind::Plugin: recordPlugin(line, context.job); return line;
    case scenegrammar::LineKind::Image:
        return rewriteImageLine(parsed.keyword, parsed.argument, line, parsed.suffix, context);
    case scenegrammar::LineKind::Object:
        return rewriteObjectLine(parsed.keyword, parsed.argument, line, context);
    case scenegrammar::LineKind::Other:
    case scenegrammar::LineKind::NullObject:
    case scenegrammar::LineKind::FrameRange: break;
    }
    return line;
}

} // namespace

RewriteResult rewriteSceneFile(std::string_view workingCopyPath, std::string_view outputPath,
                               const FileSet &objectSet, const FileSet &imageSet, ExportJob &job,
                               SceneRewriteDetail *detail) {
    SceneRewriteDetail unasked;
    SceneRewriteDetail &told = detail != nullptr ? *detail : unasked;
    // Clears what an earlier call may have left in the caller's record.
    told = {};
    platform::TextReader reader;
    // Opened ahead of the writer, so a missing working copy returns before any output is begun.
    if (!reader.open(workingCopyPath)) {
        told.readFailure = {platform::WriteStep::Read, reader.error()};
        showErrorMessage("Cannot open working copy of scene", nullptr);
        return RewriteResult::SourceMissing;
    }
    platform::TextWriter writer;
    if (!writer.open(outputPath)) {
        told.writeFailure = writer.failure();
        showErrorMessage("Unable to open destination", "(modified) scene file");
        return RewriteResult::WriteFailed;
    }
    const LineContext context{objectSet, imageSet, outputPath, job};
    std::string line;
    bool endedWithNewline = false;
    // An empty working copy skips the loop and still yields a written, empty scene.
    for (int lineNumber = 0; reader.readLine(line, endedWithNewline); ++lineNumber) {
        const std::string caption = "Processing Line " + std::to_string(lineNumber);
        stepMonitor(job.run, 0, nullptr, caption.c_str());
        // Each line gets a newline, even a last one that had none: "a\nb" is written as "a\nb\n".
        // A failed write ends the loop and is told by the writer after close.
        if (!writer.write(rewriteLine(line, context) + "\n")) {
            break;
        }
    }
    // A working copy that could not be read to its end gives no scene: the earlier one stays.
    if (reader.failed()) {
        told.readFailure = {platform::WriteStep::Read, reader.error()};
        // Plug-ins and references recorded so far stay in the job; only the output is dropped.
        writer.discard();
        return RewriteResult::WriteFailed;
    }
    const bool closed = writer.close();
    // Asked after close, because closing can itself fail.
    told.writeFailure = writer.failure();
    told.bytes = closed ? writer.bytesWritten() : 0;
    return closed ? RewriteResult::Written : RewriteResult::WriteFailed;
}

} // namespace exporter
