// The record an export leaves of what it wrote, as re-exports use it: every open, look and read
// a run makes is counted through the system-call seam.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "exporter/core/export_record.h"
#include "exporter/driver/export_phase.h"
#include "exporter/driver/job_planning.h"
#include "exporter/writer/record_use.h"
#include "host/zr_object_format.h"
#include "platform/system_call_faults.h"
#include "tests/exporter/core/record_bytes.h"
#include "tests/exporter/writer/object_builder.h"
#include "tests/exporter/writer/writer_fixtures.h"
#include "tests/support/rewrite_in_place.h"

namespace {

namespace fs = std::filesystem;

using exporter::FileKind;
using exporter::RecordedFile;
using exporter::RecordedReference;
using platform::FileCall;
using platform::SystemCall;
using record_bytes::WholeRecord;
using writer_test::readFile;
using writer_test::writeFile;

// The host's scene save: writes these lines to the path asked for.
std::string &sceneLines() {
    static std::string lines;
    return lines;
}

std::int32_t saveScene(const char *path) {
    std::ofstream(platform::toNativePath(path), std::ios::binary) << sceneLines();
    return 1;
}

const HostLocal savingHost{saveScene};

// A recording fake of the host's report service: what became of the record, and each planned
// file's outcome by its destination (native).
struct ReportRecorder {
    std::vector<std::string> records;
    std::map<std::string, std::int32_t> outcomes;

    static ReportRecorder &of(void *context) { return *static_cast<ReportRecorder *>(context); }
    static void file(void *context, const ZrReportedFile *file) {
        if (file->destination != nullptr) {
            of(context).outcomes[platform::toNativePath(file->destination)] = file->outcome;
        }
    }
    static void error(void *, const ZrReportedError *) {}
    static void end(void *, const ZrReportedEnd *) {}
    static void record(void *context, const ZrReportedRecord *record) {
        of(context).records.emplace_back(record->state == ZR_RECORD_USED           ? "used"
                                         : record->state == ZR_RECORD_NONE         ? "none"
                                         : record->state == ZR_RECORD_NOT_READ     ? "not read"
                                         : record->state == ZR_RECORD_UNREADABLE   ? "unreadable"
                                         : record->state == ZR_RECORD_DAMAGED      ? "damaged"
                                         : record->state == ZR_RECORD_OTHER_WRITER ? "other writer"
                                         : record->state == ZR_RECORD_OTHER_EXPORT ? "other export"
                                                                                   : "other");
    }
};

std::string box(std::string_view reference) {
    using namespace object_builder;
    return objectFile({surface("Wood", {subChunk(ZR_COLOUR_IMAGE_ID, terminated(reference))})});
}

// The calls of one kind made for a file, by its native path.
std::size_t callsFor(const std::vector<FileCall> &calls, const fs::path &file,
                     std::initializer_list<SystemCall> kinds) {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const FileCall &call) {
            return call.path == file.string() &&
                   std::find(kinds.begin(), kinds.end(), call.call) != kinds.end();
        }));
}

std::size_t readsOf(const std::vector<FileCall> &calls, const fs::path &file) {
    return callsFor(calls, file, {SystemCall::Read, SystemCall::Pread, SystemCall::CopyFileRange});
}

std::size_t opensOf(const std::vector<FileCall> &calls, const fs::path &file) {
    return callsFor(calls, file, {SystemCall::Open});
}

platform::NameState stateAt(const fs::path &file) {
    return platform::nameStateAt(file.c_str()).value_or(platform::NameState{});
}

std::int64_t modifiedNsOf(const fs::path &file) { return stateAt(file).modifiedNs; }

// A scene of an object whose surface names one image, and another image: each a source in the
// content folder and, once exported, a destination.
class RecordUseTest : public writer_test::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        job.paths.sceneSourcePath = host(content() / "scenes" / "demo.zrs");
        report_ = {ZR_EXPORT_REPORT_MAGIC,
                   ZR_EXPORT_REPORT_VERSION,
                   sizeof(ExportReportServices),
                   &recorder,
                   ReportRecorder::file,
                   ReportRecorder::error,
                   ReportRecorder::end,
                   ReportRecorder::record,
                   0};
        job.run.report = &report_;
        writeFile(content() / "Images" / "sky.tga", "sky pixels");
        writeFile(content() / "Images" / "wood.tga", "wood grain");
        writeFile(content() / "Objects" / "box.zrob", box("Images/wood.tga"));
        sceneLines() = "LoadObject Objects/box.zrob\nBGImage Images/sky.tga\n";
        listScene({"Images/sky.tga", "Images/wood.tga"});
    }

    // The scan's listing, in the order the scan meets the images.
    void listScene(const std::vector<std::string> &images) {
        job.plan = exporter::ExportPlan{};
        job.plan.sceneName = *job.paths.modifiedSceneName;
        job.plan.scenePath = *job.paths.modifiedScenePath;
        listFile(FileKind::Object, "Objects/box.zrob");
        for (const std::string &image : images) {
            listFile(FileKind::Image, image);
        }
    }

    // What every run does before the export phase: the scan opens each source anew, the plan is
    // settled and its errors entered.
    void plan() {
        recorder = {};
        job.errors.clear();
        for (const exporter::FileSet *set : {&job.plan.objectSet, &job.plan.imageSet}) {
            exporter::forEachInOrder(set->get(), [](exporter::FileNode &node) {
                node.sourceState = platform::readableFileState(node.sourcePath);
            });
        }
        exporter::settleJobPlan(job);
        job.errors.insert(job.errors.end(), job.plan.errors.begin(), job.plan.errors.end());
    }

    void run() {
        plan();
        exporter::exportFiles(&savingHost, job);
    }

    // A whole run, its calls recorded from the scan on.
    std::vector<FileCall> recordedRun(const std::function<void()> &beforeExport = {}) {
        platform::startRecordingFileCalls();
        plan();
        if (beforeExport) {
            beforeExport();
        }
        exporter::exportFiles(&savingHost, job);
        return platform::stopRecordingFileCalls();
    }

    // Waits until the clock that stamps files has moved past the record's last write, so that
    // what is written next is not in its tick.
    void waitPastRecord() const {
        const std::int64_t recorded = modifiedNsOf(recordFile());
        const fs::path probe = root_ / "probe";
        for (int tries = 0; tries < 2000; ++tries) {
            writeFile(probe, "tick");
            if (modifiedNsOf(probe) > recorded) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "the file clock did not move";
    }

    // A fresh export, then one that compares what the first record could not prove (a file
    // written in the tick of the record's own write): from then on every file is proven.
    void exportTwice() {
        run();
        waitPastRecord();
        run();
        waitPastRecord();
        ASSERT_EQ(recorder.records, std::vector<std::string>{"used"});
    }

    fs::path recordFile() const { return exportDir() / "logs" / ".export-record"; }

    WholeRecord recordOnDisk() const {
        WholeRecord record;
        EXPECT_EQ(record_bytes::decode(readFile(recordFile()), record),
                  exporter::RecordReading::Read);
        return record;
    }

    const RecordedFile *recorded(const WholeRecord &record, const std::string &destination) const {
        for (const RecordedFile &file : record.files) {
            if (file.destination == destination) {
                return &file;
            }
        }
        return nullptr;
    }

    std::int32_t outcomeOf(const fs::path &destination) const {
        const auto found = recorder.outcomes.find(destination.string());
        return found == recorder.outcomes.end() ? 0 : found->second;
    }

    std::vector<fs::path> imageSources() const {
        return {content() / "Images" / "sky.tga", content() / "Images" / "wood.tga"};
    }
    std::vector<fs::path> imageDestinations() const {
        return {exportDir() / "images" / "sky.tga", exportDir() / "images" / "wood.tga"};
    }
    fs::path objectSource() const { return content() / "Objects" / "box.zrob"; }
    fs::path objectDestination() const { return exportDir() / "objects" / "box.zrob"; }

    std::map<std::string, std::string> logs() const {
        std::map<std::string, std::string> read;
        for (const char *log : {"mod_hist.log", "plugins.log", "err_info.log"}) {
            read[log] = readFile(exportDir() / "logs" / log);
        }
        return read;
    }

    ReportRecorder recorder;
    ExportReportServices report_{};
};

TEST_F(RecordUseTest, AnUnchangedReExportReadsNoFileAndOpensEachSourceOnceForTheScan) {
    run();
    const std::map<std::string, std::string> fullExportLogs = logs();
    waitPastRecord();
    run();
    waitPastRecord();

    const std::vector<FileCall> calls = recordedRun();

    EXPECT_EQ(recorder.records, std::vector<std::string>{"used"});
    std::vector<fs::path> files = imageSources();
    for (const fs::path &destination : imageDestinations()) {
        files.push_back(destination);
    }
    files.push_back(objectSource());
    files.push_back(objectDestination());
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(readsOf(calls, file), 0u);
    }
    for (const fs::path &source : {imageSources()[0], imageSources()[1], objectSource()}) {
        SCOPED_TRACE(source.string());
        EXPECT_EQ(opensOf(calls, source), 1u) << "the scan's check, and nothing else";
    }
    for (const fs::path &destination :
         {imageDestinations()[0], imageDestinations()[1], objectDestination()}) {
        SCOPED_TRACE(destination.string());
        EXPECT_EQ(opensOf(calls, destination), 0u);
        EXPECT_EQ(outcomeOf(destination), ZR_REPORT_UNCHANGED);
    }
    EXPECT_EQ(logs(), fullExportLogs);
    EXPECT_TRUE(job.errors.empty());
}

// Each change the record must not miss: the file is written again, and the record then holds
// the states it has now.
TEST_F(RecordUseTest, WhatChangedSinceTheRecordIsWrittenAndRecordedAnew) {
    const fs::path sky = content() / "Images" / "sky.tga";
    const fs::path skyOut = exportDir() / "images" / "sky.tga";
    const auto setModified = [](const fs::path &file, const platform::NameState &as) {
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {static_cast<time_t>(as.modifiedNs / 1'000'000'000),
                                    static_cast<long>(as.modifiedNs % 1'000'000'000)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    };
    struct Case {
        const char *label;
        std::function<void()> change;
        fs::path written;      // the destination written again
        fs::path source;       // its source
        std::string bytes;     // what it holds then
        std::string reference; // an object's: the text written for its reference
    };
    const Case cases[] = {
        {"a destination changed in place at its size, its modification time set back",
         [&] { ASSERT_TRUE(testsupport::rewriteInPlaceKeepingTimes(skyOut, 0, "SKY")); }, skyOut,
         sky, "sky pixels", ""},
        {"a source changed in place at its size, its modification time set back",
         [&] { ASSERT_TRUE(testsupport::rewriteInPlaceKeepingTimes(sky, 0, "SKY")); }, skyOut, sky,
         "SKY pixels", ""},
        {"a destination replaced by another file of its size and times",
         [&] {
             const platform::NameState before = stateAt(skyOut);
             writeFile(root_ / "other.tga", "sky pixelz");
             setModified(root_ / "other.tga", before);
             fs::rename(root_ / "other.tga", skyOut);
         },
         skyOut, sky, "sky pixels", ""},
        {"a source replaced by a hard link to another file of its size and times",
         [&] {
             const platform::NameState before = stateAt(sky);
             writeFile(content() / "Other" / "sky.tga", "SKY_PIXELS");
             setModified(content() / "Other" / "sky.tga", before);
             fs::remove(sky);
             fs::create_hard_link(content() / "Other" / "sky.tga", sky);
         },
         skyOut, sky, "SKY_PIXELS", ""},
        {"an object whose image is renamed by a clash",
         [&] {
             writeFile(content() / "Textures" / "wood.tga", "pine grain");
             listScene({"Textures/wood.tga", "Images/sky.tga", "Images/wood.tga"});
         },
         objectDestination(), objectSource(), box("images\\1_wood.tga"), "images\\1_wood.tga"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        fs::remove_all(exportDir());
        fs::remove_all(content() / "Other");
        fs::remove_all(content() / "Textures");
        writeFile(sky, "sky pixels");
        listScene({"Images/sky.tga", "Images/wood.tga"});
        exportTwice();
        row.change();

        run();

        EXPECT_EQ(outcomeOf(row.written), ZR_REPORT_WRITTEN);
        EXPECT_EQ(readFile(row.written), row.bytes);
        const WholeRecord record = recordOnDisk();
        const std::string destination =
            platform::toHostPath(row.written.string())
                .substr(platform::toHostPath(exportDir().string()).size() + 1);
        const RecordedFile *file = recorded(record, destination);
        ASSERT_NE(file, nullptr) << destination;
        EXPECT_EQ(file->written, stateAt(row.written));
        EXPECT_EQ(file->source, platform::readableFileState(host(row.source)));
        if (!row.reference.empty()) {
            EXPECT_EQ(file->references,
                      (std::vector<RecordedReference>{{"Images/wood.tga", row.reference}}));
        }
    }
}

// A file that changed within the tick of the record's own write shows the times it was
// recorded with: the record proves nothing of it, and it is compared by content until a later
// record holds it with times before its own.
TEST_F(RecordUseTest, ARacyEntryIsComparedByContentAndTheNextRecordProvesIt) {
    exportTwice();

    const std::vector<FileCall> racy = recordedRun([] {
        // The record's last write seen as at the start of the clock: every time recorded is at
        // or after it.
        platform::restampNthSystemCall(SystemCall::Fstat, 1, 0);
    });

    EXPECT_FALSE(platform::systemCallFaultPending(SystemCall::Fstat));
    EXPECT_EQ(recorder.records, std::vector<std::string>{"used"});
    for (const fs::path &file : {imageSources()[0], imageDestinations()[0]}) {
        SCOPED_TRACE(file.string());
        EXPECT_GT(readsOf(racy, file), 0u) << "compared by content";
    }
    EXPECT_EQ(outcomeOf(imageDestinations()[0]), ZR_REPORT_UNCHANGED);
    waitPastRecord();

    const std::vector<FileCall> proven = recordedRun();

    for (const fs::path &file : {imageSources()[0], imageDestinations()[0]}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(readsOf(proven, file), 0u);
    }
}

// A record that cannot be opened proves nothing: every file is compared by content and left as
// it is, and the record this run writes proves them on the next.
TEST_F(RecordUseTest, ARecordThatCannotBeOpenedIsNoProof) {
    exportTwice();
    recorder.records.clear();

    const std::vector<FileCall> unproven = recordedRun(
        [] { platform::failNthSystemCallOn(SystemCall::Open, ".export-record", 1, EIO); });

    EXPECT_FALSE(platform::systemCallFaultPending(SystemCall::Open));
    EXPECT_EQ(recorder.records, std::vector<std::string>{"unreadable"});
    for (const fs::path &file : {imageSources()[0], imageDestinations()[0], objectSource()}) {
        SCOPED_TRACE(file.string());
        EXPECT_GT(readsOf(unproven, file), 0u) << "compared by content";
    }
    for (const fs::path &destination : imageDestinations()) {
        EXPECT_EQ(outcomeOf(destination), ZR_REPORT_UNCHANGED);
    }
    waitPastRecord();
    recorder.records.clear();

    const std::vector<FileCall> proven = recordedRun();

    EXPECT_EQ(recorder.records, std::vector<std::string>{"used"});
    for (const fs::path &file : {imageSources()[0], imageDestinations()[0], objectSource()}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(readsOf(proven, file), 0u);
    }
}

// Its error must be entered again on every run, so the object is read and rewritten every time.
TEST_F(RecordUseTest, AnObjectWithAReferenceLeftUnrelocatedIsRewrittenAndItsErrorEnteredAgain) {
    writeFile(objectSource(), box("Images/unlisted.tga"));
    exportTwice();

    const std::vector<FileCall> calls = recordedRun();

    EXPECT_GT(readsOf(calls, objectSource()), 0u);
    EXPECT_EQ(outcomeOf(imageDestinations()[0]), ZR_REPORT_UNCHANGED);
    EXPECT_EQ(errorHeadings(),
              std::vector<std::string>{"reference not relocated: Images\\unlisted.tga"});
    EXPECT_EQ(recorded(recordOnDisk(), "objects\\box.zrob"), nullptr);
}

// A record that proves nothing is ignored, and the run says so: every file is compared by
// content, and a record of this run takes its place.
TEST_F(RecordUseTest, ARecordThatProvesNothingIsIgnoredAndReplaced) {
    const auto rewritten = [this](const std::function<void(WholeRecord &)> &change) {
        return [this, change] {
            WholeRecord record = recordOnDisk();
            change(record);
            writeFile(recordFile(), record_bytes::encode(record));
        };
    };
    struct Case {
        const char *label;
        std::function<void()> spoil;
        const char *reported;
    };
    const Case cases[] = {
        {"a flipped byte",
         [this] {
             std::string bytes = readFile(recordFile());
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
             writeFile(recordFile(), bytes);
         },
         "damaged"},
        {"cut short",
         [this] {
             const std::string bytes = readFile(recordFile());
             writeFile(recordFile(), bytes.substr(0, bytes.size() - 1));
         },
         "damaged"},
        {"another export folder's",
         [this] {
             const std::string here = exportDir().string();
             aimAt(root_ / "elsewhere", "");
             run();
             const std::string theirs = readFile(root_ / "elsewhere" / "logs" / ".export-record");
             aimAt(here, "");
             writeFile(recordFile(), theirs);
         },
         "other export"},
        {"another scene's",
         rewritten([](WholeRecord &record) { record.header.sceneSource += "x"; }), "other export"},
        {"an older writer's", rewritten([](WholeRecord &record) {
             record.header.writer = exporter::EXPORT_RECORD_WRITER - 1;
         }),
         "other writer"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        fs::remove_all(exportDir());
        exportTwice();
        row.spoil();

        const std::vector<FileCall> calls = recordedRun();

        EXPECT_EQ(recorder.records, std::vector<std::string>{row.reported});
        for (const fs::path &file : {imageSources()[0], imageDestinations()[0]}) {
            SCOPED_TRACE(file.string());
            EXPECT_GT(readsOf(calls, file), 0u) << "compared by content";
        }
        EXPECT_EQ(outcomeOf(imageDestinations()[0]), ZR_REPORT_UNCHANGED);
        EXPECT_NE(recorded(recordOnDisk(), "images\\sky.tga"), nullptr);
    }
}

TEST_F(RecordUseTest, ComparingContentsReadsEveryFileWhateverTheRecordSays) {
    exportTwice();
    job.record.compareContents = true;

    const std::vector<FileCall> calls = recordedRun();

    EXPECT_EQ(recorder.records, std::vector<std::string>{"not read"});
    for (std::size_t at = 0; at < imageSources().size(); ++at) {
        SCOPED_TRACE(imageSources()[at].string());
        EXPECT_GT(readsOf(calls, imageSources()[at]), 0u);
        EXPECT_GT(readsOf(calls, imageDestinations()[at]), 0u);
    }
    EXPECT_GT(readsOf(calls, objectSource()), 0u);
    EXPECT_NE(recorded(recordOnDisk(), "images\\sky.tga"), nullptr) << "the record is still left";
}

} // namespace
