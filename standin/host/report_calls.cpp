/*
 * Turns the C records an exporter reports into owned ReportCall values, and those values into one
 * line of text. Each of() overload sets the kind and copies the fields its record carries.
 * describe() then switches on that kind and reads back the same fields. The name functions
 * translate codes into words and answer unknown ones with an empty text, which number() replaces
 * with the digits. No state is shared between calls: a result depends on the arguments, plus the
 * system's wording for error numbers.
 */
#include "standin/host/report_calls.h"

#include <cstring>

namespace standin {

namespace {

// A null pointer must be caught here, because building a std::string from null is undefined. An
// empty text stays present, so describe() prints "" for it and none for null.
std::optional<std::string> optionalText(const char *text) {
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// The path alone decides whether there is a file: with a null path the byte count is dropped,
// while a file of 0 bytes with a path is kept.
std::optional<ReportCall::Written> writtenFile(const char *path, std::uint64_t bytes) {
    return path != nullptr ? std::optional(ReportCall::Written{path, bytes}) : std::nullopt;
}

// The missing text is printed without quotes, so it differs from a text that reads "none". Quotes
// inside the text are not escaped.
std::string quoted(const std::optional<std::string> &text) {
    return text ? "\"" + *text + "\"" : std::string("none");
}

// An empty name means the code has no word, so number(42, {}) gives "42" and an unknown code still
// shows up in the description.
std::string number(std::int32_t code, std::string_view name) {
    return name.empty() ? std::to_string(code) : std::string(name);
}

} // namespace

// The views point at string literals and so stay valid for the whole run. As in the other name
// functions, the empty default is what makes number() fall back to digits.
std::string_view reportedKindName(std::int32_t kind) {
    switch (kind) {
    case ZR_REPORT_OBJECT: return "object";
    case ZR_REPORT_IMAGE: return "image";
    case ZR_REPORT_FRAME: return "sequence frame";
    case ZR_REPORT_CLIP: return "clip";
    case ZR_REPORT_SCENE: return "scene";
    case ZR_REPORT_WORKING_COPY: return "working copy";
    case ZR_REPORT_LOG: return "log";
    case ZR_REPORT_PROFILE: return "profile";
    default: return {};
    }
}

std::string_view reportedOutcomeName(std::int32_t outcome) {
    switch (outcome) {
    case ZR_REPORT_WRITTEN: return "written";
    case ZR_REPORT_UNCHANGED: return "unchanged";
    case ZR_REPORT_NOT_WRITTEN: return "not written";
    case ZR_REPORT_NOT_FOUND: return "not found";
    case ZR_REPORT_NULL_OBJECT: return "null object";
    default: return {};
    }
}

std::string_view reportedRenameName(std::int32_t renamed) {
    switch (renamed) {
    case ZR_REPORT_NAME_CLASH: return "name clash";
    case ZR_REPORT_DESTINATION_PLAN: return "destination plan";
    default: return {};
    }
}

std::string_view reportedStepName(std::int32_t step) {
    switch (step) {
    case ZR_REPORT_STEP_READ: return "read";
    case ZR_REPORT_STEP_CREATE: return "create";
    case ZR_REPORT_STEP_WRITE: return "write";
    case ZR_REPORT_STEP_LAND: return "land";
    default: return {};
    }
}

std::string_view reportedEndName(std::int32_t outcome) {
    switch (outcome) {
    case ZR_REPORT_COMPLETED: return "completed";
    case ZR_REPORT_ENDED_WITH_ERRORS: return "ended with errors";
    case ZR_REPORT_CANCELLED: return "cancelled";
    case ZR_REPORT_PANEL_FAILED: return "the panel failed";
    default: return {};
    }
}

std::string reportedCause(std::int32_t kind, std::int32_t cause) {
    // Positive causes are system error numbers; on Linux, 2 gives "No such file or directory".
    // This test comes first, so the report's own cause codes can only be told apart below if they
    // are not positive. Returning std::string copies the text out of strerror's buffer, which a
    // later call may overwrite.
    if (cause > 0) {
        return std::strerror(cause);
    }
    if (cause == ZR_REPORT_SOURCE_CHANGED) {
        return "source changed";
    }
    // The kind matters only here, once the cause itself has explained nothing.
    return kind == ZR_REPORT_WORKING_COPY ? "the host did not save the scene"
                                          : "no reason was given";
}

// Fields that belong to other kinds keep their defaults in each overload. The defaulted operator==
// compares them too, so an expected value built by hand must leave them untouched.
ReportCall ReportCall::of(const ZrReportedFile &file) {
    ReportCall call;
    call.kind = Kind::File;
    call.fileKind = file.kind;
    call.outcome = file.outcome;
    call.renamed = file.renamed;
    call.step = file.step;
    call.cause = file.cause;
    call.reference = optionalText(file.reference);
    call.source = optionalText(file.source);
    call.destination = optionalText(file.destination);
    call.bytes = file.bytes;
    return call;
}

ReportCall ReportCall::of(const ZrReportedError &error) {
    ReportCall call;
    call.kind = Kind::Error;
    call.severity = error.severity;
    call.category = error.category;
    // Any non-zero flag becomes true, so records with kept 1 and kept 2 compare equal.
    call.kept = error.kept != 0;
    call.heading = optionalText(error.heading);
    call.detail = optionalText(error.detail);
    call.advice = optionalText(error.advice);
    return call;
}

ReportCall ReportCall::of(const ZrReportedEnd &end) {
    ReportCall call;
    call.kind = Kind::End;
    // The field is shared with file calls but holds codes of another set, so it has to be read
    // together with the kind: reportedEndName() here, reportedOutcomeName() for a file.
    call.outcome = end.outcome;
    call.sceneFile = writtenFile(end.sceneFile, end.sceneBytes);
    call.modHistLog = writtenFile(end.modHistLog, end.modHistBytes);
    call.pluginsLog = writtenFile(end.pluginsLog, end.pluginsBytes);
    call.errInfoLog = writtenFile(end.errInfoLog, end.errInfoBytes);
    return call;
}

ReportCall ReportCall::of(const ZrReportedRecord &record) {
    ReportCall call;
    call.kind = Kind::Record;
    call.recordState = record.state;
    call.cause = record.cause;
    call.recordPath = optionalText(record.path);
    return call;
}

std::string_view reportedRecordName(std::int32_t state) {
    switch (state) {
    case ZR_RECORD_USED: return "used";
    case ZR_RECORD_NONE: return "none";
    case ZR_RECORD_NOT_READ: return "not read";
    case ZR_RECORD_UNREADABLE: return "unreadable";
    case ZR_RECORD_OTHER_FORMAT: return "of another format";
    case ZR_RECORD_OTHER_WRITER: return "of another writer";
    case ZR_RECORD_DAMAGED: return "damaged";
    case ZR_RECORD_OTHER_EXPORT: return "of another export";
    default: return {};
    }
}

// The texts are meant for exact comparison and printing, so a change to order or punctuation
// changes what callers see.
std::string describe(const ReportCall &call) {
    switch (call.kind) {
    case ReportCall::Kind::File: {
        std::string text = "file(" + number(call.fileKind, reportedKindName(call.fileKind)) + ", " +
                           number(call.outcome, reportedOutcomeName(call.outcome)) + ", " +
                           quoted(call.reference) + ", " + quoted(call.source) + ", " +
                           quoted(call.destination) + ", " + std::to_string(call.bytes);
        if (call.renamed != ZR_REPORT_NOT_RENAMED) {
            text += ", renamed: " + number(call.renamed, reportedRenameName(call.renamed));
        }
        // Either value alone marks a failure. A step without a cause still gets words from
        // reportedCause(), and a cause without a step prints the step as its number.
        if (call.step != ZR_REPORT_STEP_NONE || call.cause != ZR_REPORT_NO_CAUSE) {
            text += ", failed: " + number(call.step, reportedStepName(call.step)) + ", " +
                    reportedCause(call.fileKind, call.cause);
        }
        return text + ")";
    }
    case ReportCall::Kind::Error:
        return "error(" + std::to_string(call.severity) + ", " + std::to_string(call.category) +
               ", " + (call.kept ? "kept" : "dropped") + ", " + quoted(call.heading) + ", " +
               quoted(call.detail) + ", " + quoted(call.advice) + ")";
    case ReportCall::Kind::End: {
        std::string text = "end(" + number(call.outcome, reportedEndName(call.outcome));
        // The order of this table is the order of the output. It holds pointers to the optionals,
        // so no path is copied just to be tested.
        const std::pair<const char *, const std::optional<ReportCall::Written> *> files[] = {
            {"scene", &call.sceneFile},
            {"mod_hist.log", &call.modHistLog},
            {"plugins.log", &call.pluginsLog},
            {"err_info.log", &call.errInfoLog}};
        for (const auto &[name, written] : files) {
            // Files that were not written are left out rather than shown as none: a completed run
            // with only a 40-byte scene file "a" gives end(completed, scene "a" 40).
            if (*written) {
                text += std::string(", ") + name + " \"" + (*written)->path + "\" " +
                        std::to_string((*written)->bytes);
            }
        }
        return text + ")";
    }
    case ReportCall::Kind::Record: {
        std::string text = "record(" +
                           number(call.recordState, reportedRecordName(call.recordState)) + ", " +
                           quoted(call.recordPath);
        // A record's cause goes straight to strerror, without the special codes reportedCause()
        // knows for files.
        if (call.cause != 0) {
            text += ", " + std::string(std::strerror(call.cause));
        }
        return text + ")";
    }
    }
    // Reached only when kind holds a value outside its enumerators. With no default in the switch,
    // compilers can warn about an enumerator that has no case.
    return {};
}

std::ostream &operator<<(std::ostream &out, const ReportCall &call) {
    return out << describe(call);
}

} // namespace standin
