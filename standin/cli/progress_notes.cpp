/*
 * Collects progress output into lines and adds the plan's note to a line before passing it on. The
 * constructor queues the notes under each file name; afterwards overflow gathers characters in
 * line_, and at a line break endLine looks the caption up and takes the next note from that name's
 * queue. This relies on the step lines arriving in the same order as the plan's files, because the
 * name alone does not tell two files apart.
 */
#include "standin/cli/progress_notes.h"

#include <cctype>
#include <optional>

#include "exporter/core/file_set.h"
#include "platform/platform.h"

namespace zrhost {

namespace {

// The caption of "TITLE [DONE/TOTAL] CAPTION"; none for any other line.
std::optional<std::string> captionOf(const std::string &line) {
    // A title may hold brackets itself, so each " [" is tried in turn. In "Copy [3] [2/10] a.tga"
    // the first fails because no slash follows the 3, and the second gives "a.tga".
    for (std::size_t open = line.find(" ["); open != std::string::npos;
         open = line.find(" [", open + 1)) {
        std::size_t at = open + 2;
        const auto digits = [&] {
            const std::size_t start = at;
            while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
                ++at;
            }
            return at > start;
        };
        if (digits() && at < line.size() && line[at] == '/' && (++at, digits()) &&
            line.compare(at, 2, "] ") == 0) {
            return line.substr(at + 2);
        }
    }
    return std::nullopt;
}

} // namespace

std::string stepNote(const exporter::FileNode &node) {
    if (node.isNullObject) {
        return {};
    }
    if (node.status == exporter::FileStatus::NotFound) {
        return " (missing)";
    }
    if (node.renamed != exporter::RenameReason::None && node.exportNumber > 0) {
        return " (as " + exporter::exportedNameOf(node) + ")";
    }
    return {};
}

ProgressNotes::ProgressNotes(std::ostream &out, const exporter::ExportJob &plan) : out_(out) {
    // The export steps through the images, then the objects, each set in its order. Only the
    // names of which some file has a note are kept: most files of a scene have none.
    const auto forEachFile = [&plan](const auto &visit) {
        for (const exporter::FileSet *set : {&plan.plan.imageSet, &plan.plan.objectSet}) {
            exporter::forEachInOrder(set->get(), visit);
        }
    };
    forEachFile([&](const exporter::FileNode &node) {
        if (!stepNote(node).empty()) {
            notes_.try_emplace(node.fileName);
        }
    });
    // The second pass also queues the empty notes of files that share a noted name, so that
    // positions match the steps. For three files named a.tga of which the second is missing, the
    // queue is "", " (missing)", "".
    forEachFile([&](const exporter::FileNode &node) {
        if (const auto noted = notes_.find(node.fileName); noted != notes_.end()) {
            noted->second.inOrder.push_back(stepNote(node));
        }
    });
}

ProgressNotes::~ProgressNotes() {
    // A last line without a line break is written as it stands, with no note looked up.
    if (!line_.empty()) {
        out_ << line_ << std::flush;
    }
}

ProgressNotes::int_type ProgressNotes::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    line_ += traits_type::to_char_type(c);
    if (line_.back() == '\n') {
        endLine();
    }
    return c;
}

int ProgressNotes::sync() {
    // Only finished lines have reached out_; an unfinished one stays in line_, since its caption
    // may not be complete yet.
    out_.flush();
    return out_ ? 0 : -1;
}

void ProgressNotes::endLine() {
    line_.pop_back();
    if (const auto caption = captionOf(line_)) {
        if (const auto found = notes_.find(*caption);
            found != notes_.end() && found->second.next < found->second.inOrder.size()) {
            // The position advances even when the note is empty, which keeps later files of the
            // same name in step.
            line_ += found->second.inOrder[found->second.next++];
        }
    }
    out_ << line_ << '\n';
    line_.clear();
}

} // namespace zrhost
