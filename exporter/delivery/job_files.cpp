/*
 * Writes two descriptions of the same render job: a tab-separated parameter file and an HTML table
 * with a link to the upload directory. Both take the frame range from the job and the remaining
 * settings from the constants below, so a setting added to one writer has to be added to the other
 * to keep them in step.
 */
#include "exporter/delivery/job_files.h"

#include "exporter/core/export_job.h"
#include "exporter/core/exporter_title.h"
#include "platform/platform.h"

namespace exporter {
namespace {

constexpr std::string_view FILE_TYPE = "ZRS";
constexpr std::string_view IMAGE_TYPE = "TGA";
constexpr std::int32_t THUMB_STEP = 10;
constexpr std::string_view PRIORITY = "Normal";

// Every line, '\n' included, goes to a writer that stays failed after the first failure,
// so the result of close() covers all of them.
bool writeParameterFile(const ExportJob &job) {
    platform::TextWriter file;
    if (!file.open(textOr(job.paths.jobParamPath))) {
        return false;
    }
    file.write("filetype\t" + std::string(FILE_TYPE) + "\n");
    file.write("imagetype\t" + std::string(IMAGE_TYPE) + "\n");
    file.write("startframe\t" + std::to_string(job.frames.firstFrame) + "\n");
    file.write("endframe\t" + std::to_string(job.frames.lastFrame) + "\n");
    file.write("thumbstep\t" + std::to_string(THUMB_STEP) + "\n");
    file.write("priority\t" + std::string(PRIORITY) + "\n");
    file.write("comments\tJob submission via - " + std::string(EXPORTER_TITLE) + "\n");
    return file.close();
}

// Label and value go in as they are, without escaping, which is how writeJobPage can pass a
// finished link as the value.
std::string tableRow(std::string_view label, std::string_view value) {
    std::string row = "<TR><TD><STRONG>";
    row += label;
    row += "</STRONG></TD><TD>";
    row += value;
    row += "</TD></TR>\n";
    return row;
}

bool writeJobPage(const ExportJob &job) {
    platform::TextWriter file;
    if (!file.open(textOr(job.paths.jobPagePath))) {
        return false;
    }
    file.write("<TABLE BORDER=4>\n");
    // The address has no quotes around it, so a bare space or '>' in the directory would end it
    // early; linkAddress prevents that.
    file.write(tableRow("The upload directory for this job",
                        "<A HREF=" + linkAddress(textOr(job.paths.uploadDir)) +
                            ">Click here to upload files</A>"));
    file.write(tableRow("filetype", FILE_TYPE));
    file.write(tableRow("imagetype", IMAGE_TYPE));
    file.write(tableRow("startframe", std::to_string(job.frames.firstFrame)));
    file.write(tableRow("endframe", std::to_string(job.frames.lastFrame)));
    file.write(tableRow("thumbstep", std::to_string(THUMB_STEP)));
    file.write(tableRow("priority", PRIORITY));
    file.write(tableRow("comments", "Job submission via - " + std::string(EXPORTER_TITLE)));
    file.write("</TABLE>\n");
    return file.close();
}

} // namespace

std::string linkAddress(std::string_view uploadDir) {
    std::string address;
    address.reserve(uploadDir.size());
    for (char c : uploadDir) {
        // The character's code goes into the reference: "a b" becomes "a&#32;b". '&' is in the
        // list so that a directory already holding "&#32;" keeps that text, as "&#38;#32;", and is
        // not read as a space.
        switch (c) {
        case '&':
        case '<':
        case '>':
        case '"':
        case '\'':
        case ' ':
        case '\t':
        case '\n':
        case '\f':
        case '\r': address += "&#" + std::to_string(static_cast<int>(c)) + ";"; break;
        default: address += c;
        }
    }
    return address;
}

// siteLogin must have filled uploadDir before this runs, since the page's link is made from it.
std::int32_t writeJobFiles(const ExportJob &job) {
    const bool parameterFileWritten = writeParameterFile(job);
    if (!writeJobPage(job)) {
        return 0;
    }
    return parameterFileWritten ? 1 : 0;
}

} // namespace exporter
