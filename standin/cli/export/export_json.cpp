/*
 * Builds the JSON summary of an export from the counts, paths and entries its ExportReport
 * gathered. The short parts are assembled in memory first; the file entries come from a callback
 * handed to writeJsonDocument, which makes them one at a time. The report must have been
 * constructed with keepEveryFile set, or the counts are filled while the lists of files and errors
 * stay empty.
 */
#include "standin/cli/export/export_json.h"

#include "standin/cli/json_text.h"

namespace zrhost {

namespace {

nlohmann::json nullOr(const std::optional<std::string> &text) {
    // Both branches are spelled as json because the conditional operator needs a common type.
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

nlohmann::json nullWhenEmpty(const std::string &text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

} // namespace

void printExportJson(const ExportRun &run, std::ostream &out) {
    const ExportReport &report = run.report;
    const JsonElements files = [&report](const auto &put) {
        for (const ListedFiles *records : {&report.objects(), &report.images()}) {
            records->forEach([&](const ListedFile &file) {
                nlohmann::json entry = jsonOf(file);
                entry["outcome"] = file.outcome;
                // Only a file that was not written has a reason, so the others get null.
                entry["reason"] = nullWhenEmpty(file.reason);
                put(entry);
            });
        }
    };
    // Starts as an explicit array: a default json value is null, and a run without errors would
    // then print null instead of [].
    nlohmann::json errors = nlohmann::json::array();
    for (const ReportedError &error : report.errorEntries()) {
        errors.push_back(
            {{"heading", error.heading}, {"detail", error.detail}, {"advice", error.advice}});
    }
    const nlohmann::json counts = {{"objectsWritten", report.objectsWritten()},
                                   {"imagesAndFramesWritten", report.imagesWritten()},
                                   {"written", report.written()},
                                   {"unchanged", report.unchanged()},
                                   {"nullObjects", report.nullObjects()},
                                   {"missing", report.missing()},
                                   {"errors", report.errors()},
                                   {"bytesWritten", report.bytesWritten()}};
    // The log's path is given only when the run made errors; with none it is null even if a log
    // was written.
    const nlohmann::json document = {
        {"format", JSON_FORMAT},
        {"exportFolder", run.exportFolder},
        {"counts", counts},
        {"errors", errors},
        {"exportedScene", nullOr(report.sceneFile())},
        {"errInfoLog", report.errors() > 0 ? nullOr(report.errInfoLog()) : nlohmann::json(nullptr)},
        {"seconds", run.seconds}};
    writeJsonDocument(document, out, {{"files", files}});
}

} // namespace zrhost
