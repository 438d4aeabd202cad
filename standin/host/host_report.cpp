// The export report service: the record the host hands out, whose entries reach the host it
// names in its context, and what the host does with each call.
#include "panelkit/entry_guard.h"
#include "standin/host/host.h"
#include "standin/host/host_entries.h"

namespace standin {

namespace {

// The context is the Host that exportReportServicesOf put in the record, which makes the cast back
// valid. A null context or file is dropped silently, and the guard keeps an exception from
// crossing into the C caller.
void reportFileEntry(void *context, const ZrReportedFile *file) {
    panelkit::guardEntry([&] {
        if (context != nullptr && file != nullptr) {
            static_cast<Host *>(context)->reportFile(*file);
        }
    });
}

void reportErrorEntry(void *context, const ZrReportedError *error) {
    panelkit::guardEntry([&] {
        if (context != nullptr && error != nullptr) {
            static_cast<Host *>(context)->reportError(*error);
        }
    });
}

void reportEndEntry(void *context, const ZrReportedEnd *end) {
    panelkit::guardEntry([&] {
        if (context != nullptr && end != nullptr) {
            static_cast<Host *>(context)->reportEnd(*end);
        }
    });
}

void reportRecordEntry(void *context, const ZrReportedRecord *record) {
    panelkit::guardEntry([&] {
        if (context != nullptr && record != nullptr) {
            static_cast<Host *>(context)->reportRecord(*record);
        }
    });
}

} // namespace

// The context holds the address of host, so the record may be used only while that host lives and
// stays in place. The entries are matched to the fields by position.
ExportReportServices exportReportServicesOf(Host &host) {
    return {ZR_EXPORT_REPORT_MAGIC,
            ZR_EXPORT_REPORT_VERSION,
            sizeof(ExportReportServices),
            &host,
            reportFileEntry,
            reportErrorEntry,
            reportEndEntry,
            reportRecordEntry,
            0};
}

// Goes to the record and the report listener only; the event listener hears of files and ends, not
// of single records.
void Host::reportRecord(const ZrReportedRecord &record) {
    // The entry is passed as a function that makes it, which leaves the building of the ReportCall
    // to the list.
    reportCalls_.addMade([&record] { return ReportCall::of(record); });
    if (reportListener_ != nullptr) {
        reportListener_->record(record);
    }
}

// The event listener comes first, then the record, then the report listener, so a report listener
// that reads the trace runs after the file was offered to it.
void Host::reportFile(const ZrReportedFile &file) {
    if (eventListener_ != nullptr) {
        eventListener_->fileReported(file);
    }
    reportCalls_.addMade([&file] { return ReportCall::of(file); });
    if (reportListener_ != nullptr) {
        reportListener_->file(file);
    }
}

// As with records, the event listener is not told of errors.
void Host::reportError(const ZrReportedError &error) {
    reportCalls_.addMade([&error] { return ReportCall::of(error); });
    if (reportListener_ != nullptr) {
        reportListener_->error(error);
    }
}

// Keeps the same order as reportFile: event listener, record, report listener.
void Host::reportEnd(const ZrReportedEnd &end) {
    if (eventListener_ != nullptr) {
        eventListener_->endReported(end);
    }
    reportCalls_.addMade([&end] { return ReportCall::of(end); });
    if (reportListener_ != nullptr) {
        reportListener_->end(end);
    }
}

// Describes the kept calls on each request; the entries themselves stay unchanged.
std::vector<std::string> Host::reportTrace() const {
    std::vector<std::string> trace;
    for (const ReportCall &call : reportCalls_.entries()) {
        trace.push_back(describe(call));
    }
    return trace;
}

} // namespace standin
