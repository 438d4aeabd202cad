/*
 * Writes the result of an export run as one JSON document. The listed files are paired with the
 * outcomes from the summary by position, and the errors are read back from the log the run left
 * behind. Both depend on order: the records must come in plan order, and an error's detail lines
 * must follow its heading.
 */
#include "standin/cli/export_json.h"

#include <fstream>

#include "exporter/core/log_labels.h"
#include "standin/cli/json_text.h"

namespace zrhost {

namespace {

// err_info.log is CR LF text: "   N >> HEADING", then "   N >>\tDETAIL" and "   N >>\tADVICE".
std::string withoutCarriageReturn(std::string line) {
    // getline removes only the line feed, and the log is opened in binary mode, so the carriage
    // return is still at the end.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// What the run did with each listed file. The summary holds the outcomes of the files to be
// written (neither null objects nor missing) in the order of the plan, which the records keep.
class Outcomes {
public:
    // Keeps a reference to the summary's list, so the summary must outlive this object.
    explicit Outcomes(const ExportSummary &summary) : outcomes_(summary.fileOutcomes) {}

    // Of each record in turn.
    std::string next(const ListedFile &file) {
        // These files have no entry in the outcomes, so the position must not move. For located,
        // not found, located, the two located files take entries 0 and 1; advancing on the middle
        // one would shift every later outcome.
        if (file.status != "located") {
            return file.status;
        }
        // When there are fewer outcomes than located files, the rest are reported as "not written"
        // instead of reading past the end.
        const FileOutcome outcome =
            next_ < outcomes_.size() ? outcomes_[next_] : FileOutcome::Neither;
        ++next_;
        switch (outcome) {
        case FileOutcome::Written: return "written";
        case FileOutcome::Unchanged: return "unchanged";
        case FileOutcome::Neither: break;
        }
        return "not written";
    }

private:
    const std::vector<FileOutcome> &outcomes_;
    std::size_t next_ = 0;
};

nlohmann::json nullOr(const std::optional<std::string> &text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

} // namespace

// Rebuilds the errors line by line: a heading opens an entry, and the lines after it fill that
// entry. A log that cannot be opened gives an empty list, because the first getline already fails.
std::vector<LoggedError> loggedErrors(const std::string &errInfoLogPath) {
    std::ifstream in(errInfoLogPath, std::ios::binary);
    std::vector<LoggedError> errors;
    const std::string headingMarker = std::string(exporter::ERROR_MARKER) + " ";
    const std::string detailMarker = std::string(exporter::ERROR_MARKER) + "\t";
    int detailLines = 0;
    for (std::string line; std::getline(in, line);) {
        line = withoutCarriageReturn(std::move(line));
        // The character after the marker tells the lines apart: a space means a heading, a tab
        // means detail or advice. The search skips the line number in front, and only what follows
        // the marker is kept.
        if (const std::size_t at = line.find(headingMarker); at != std::string::npos) {
            errors.push_back({line.substr(at + headingMarker.size()), {}, {}});
            // Starting again from zero makes the next tabbed line the detail and the one after it
            // the advice. A third is ignored, as is one that comes before any heading.
            detailLines = 0;
        } else if (const std::size_t detail = line.find(detailMarker);
                   !errors.empty() && detail != std::string::npos && detailLines < 2) {
            (detailLines == 0 ? errors.back().detail : errors.back().advice) =
                line.substr(detail + detailMarker.size());
            ++detailLines;
        }
    }
    return errors;
}

void printExportJson(const ExportRun &run, std::ostream &out) {
    const ExportSummary &summary = run.summary;
    const JsonElements files = [&run, &summary](const auto &put) {
        // Created inside the callback, so the position starts from the first outcome whenever the
        // files are walked.
        Outcomes outcomes(summary);
        run.files.forEach([&](const ListedFile &file) {
            nlohmann::json entry = jsonOf(file);
            entry["outcome"] = outcomes.next(file);
            put(entry);
        });
    };
    nlohmann::json errors = nlohmann::json::array();
    // Without a log the array stays empty. The "errors" count below comes from the summary
    // instead, and is null when the summary has none, so that case differs from a count of zero.
    if (summary.errInfoPath) {
        for (const LoggedError &error : loggedErrors(*summary.errInfoPath)) {
            errors.push_back(
                {{"heading", error.heading}, {"detail", error.detail}, {"advice", error.advice}});
        }
    }
    const nlohmann::json counts = {
        {"objectsWritten", summary.objectsWritten},
        {"imagesAndFramesWritten", summary.imagesWritten},
        {"written", summary.objectsWritten + summary.imagesWritten},
        {"unchanged", summary.unchanged},
        {"nullObjects", summary.nullObjects},
        {"missing", summary.missing},
        {"errors", summary.errors ? nlohmann::json(*summary.errors) : nlohmann::json(nullptr)},
        {"bytesWritten", run.bytesWritten}};
    const nlohmann::json document = {{"format", JSON_FORMAT},
                                     {"exportFolder", run.exportFolder},
                                     {"counts", counts},
                                     {"errors", errors},
                                     {"exportedScene", nullOr(summary.scenePath)},
                                     {"errInfoLog", nullOr(summary.errInfoPath)},
                                     {"seconds", summary.seconds}};
    writeJsonDocument(document, out, {{"files", files}});
}

} // namespace zrhost
