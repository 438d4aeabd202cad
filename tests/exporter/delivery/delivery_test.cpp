/*
 * Runs the delivery of a finished job against a recording transport and compares the exact texts
 * of messages, monitor steps and transport calls. A delivery starts the connection, locates the
 * site, logs in, writes the job files, queues images, objects, scene and logs, and shuts down. The
 * tests break that chain at different points and check how far it got, what the user was told and
 * whether the connection was closed. Results are 1 for success and 0 for failure. Two tests call
 * the login and the queueing of one set directly instead of the whole run.
 */
#include "exporter/delivery/delivery.h"
#include "tests/exporter/delivery/delivery_fixture.h"

namespace {

using delivery_test::Call;
using delivery_test::DeliveryFixture;
using delivery_test::RecordingTransport;
using Calls = std::vector<Call>;

class DeliveryTest : public DeliveryFixture {
protected:
    // Two images, two objects with a null object between them: every file present.
    void fillSets() {
        // Entered in reverse of the key order, so uploads that come out as clouds001 before sky
        // show that the set is walked by key and not by insertion.
        addFile(job.plan.imageSet, "images\\sky.tga", OnDisk::Present);
        addFile(job.plan.imageSet, "images\\clouds001.tga", OnDisk::Present);
        addFile(job.plan.objectSet, "objects\\table.zrob", OnDisk::Present);
        // By key "marker" falls between "chair.zrob" and "table.zrob", so the walk has to step
        // over it and go on.
        addFile(job.plan.objectSet, "objects\\marker", OnDisk::NullObject);
        addFile(job.plan.objectSet, "objects\\chair.zrob", OnDisk::Present);
    }

    // The folder is the default of givenUploadDir, so this helper fits only a transport that keeps
    // that default.
    Call upload(std::string_view relative) const {
        return {"upload /jobs/42 " + hostPath(relative)};
    }

    // Everything recorded, for the check that the password appears nowhere.
    std::string everythingShown() const {
        std::string all;
        // The transport's own calls are left out on purpose: the login has to pass the password
        // on, and it is recorded there.
        for (const Calls *calls : {&messages, &steps}) {
            for (const Call &call : *calls) {
                all += call.what + "\n";
            }
        }
        // Job files that a failed run did not write read as empty text, so the check works for
        // every outcome.
        return all + readBytes("logs/joblog") + readBytes("logs/joblog.html");
    }

    // What the monitor shows up to and including the login. Steps with increment 0 change just the
    // caption; the three with increment 1 are the first of the ten counted in the full run.
    const Calls loginSteps = {
        {"1 Connecting to Cirrant Site | This may take a minute"},
        {"1 (none) | (none)"},
        {"0 (none) | Obtaining Cirrant Site Info"},
        {"1 (none) | (none)"},
        {"0 (none) | Negotiating Cirrant Submission"},
    };
    // Closes a failed delivery. It follows the login's own message when the login failed and
    // stands alone when a later step did.
    const Call unableToUpload = {"error Cirrant Upload Processing / Unable to execute upload"};
};

// All five login steps appear, so the module's own transport gets past locating the site and fails
// at the login. The job files are written after that point and must not exist.
TEST_F(DeliveryTest, ModuleTransportStopsAtTheLogin) {
    fillSets();
    // A value from an earlier delivery has to be replaced even though the login fails. The
    // comparison below expects a held, empty text and would fail on none.
    job.paths.uploadDir = "left from before";
    EXPECT_EQ(exporter::runDelivery(job, exporter::moduleTransport()), 0);
    EXPECT_EQ(messages,
              (Calls{{"error Zerith Scene Export - v1.2 / Failed to login to Cirrant server"},
                     unableToUpload}));
    EXPECT_EQ(steps, loginSteps);
    EXPECT_EQ(job.paths.sessionId, 0);
    EXPECT_EQ(job.paths.uploadDir, "");
    EXPECT_FALSE(exists("logs/joblog"));
    EXPECT_FALSE(exists("logs/joblog.html"));
}

// Checks the address twice: as siteUrl builds it, and as siteLogin really passes it to the
// transport.
TEST_F(DeliveryTest, SiteUrl) {
    struct Case {
        const char *label;
        exporter::Text siteHost;
        const char *url;
    };
    // No host and an empty one both select the built-in host. A given host is inserted whole, so
    // its ":8443" stays in front of the script name.
    const Case cases[] = {
        {"none", std::nullopt, "https://render.example.com/QXTBM_redirect.cgi"},
        {"empty", "", "https://render.example.com/QXTBM_redirect.cgi"},
        {"given host", "farm.test:8443", "https://farm.test:8443/QXTBM_redirect.cgi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        job.choices.siteHostEdit = c.siteHost;
        EXPECT_EQ(exporter::siteUrl(job), c.url);
        // A new transport for each row, because the calls are looked up by position and would
        // otherwise pile up.
        RecordingTransport transport;
        bool started = false;
        EXPECT_EQ(exporter::siteLogin(job, transport, started), 1);
        EXPECT_TRUE(started);
        // Stops the test here if there are fewer than two calls, since the next line reads the
        // second one.
        ASSERT_GE(transport.calls.size(), 2u);
        EXPECT_EQ(transport.calls[1], Call{std::string("locate ") + c.url});
    }
}

TEST_F(DeliveryTest, TransportThatAcceptsEverything) {
    fillSets();
    RecordingTransport transport;
    EXPECT_EQ(exporter::runDelivery(job, transport), 1);

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(job.paths.sessionId, 7);
    EXPECT_EQ(job.paths.uploadDir, "/jobs/42");
    // A full run begins with the same five steps as a failed login; eleven more follow, sixteen in
    // all.
    Calls expectedSteps = loginSteps;
    for (const Call &more : Calls{
             {"1 Creating Job Parameters | Processing"},
             {"1 Upload to Dockvault queue | Processing"},
             {"1 (none) | (none)"},
             {"0 (none) | Queuing Image Files"},
             {"1 (none) | (none)"},
             {"0 (none) | Queuing Object Files"},
             {"1 (none) | (none)"},
             {"0 (none) | Queuing Scene Files"},
             {"1 (none) | (none)"},
             {"0 (none) | Queuing Log Files"},
             {"1 Closing Connection | Processing"},
         }) {
        expectedSteps.push_back(more);
    }
    EXPECT_EQ(steps, expectedSteps);
    // Three increments come from the login and seven from the rest: the job parameters, the queue
    // heading, one for each of the four groups of files and the closing, which makes 10.
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const Call &s) { return s.what.starts_with("1 "); }),
              10);

    // Within a set the files come in key order, the null object is not sent, and the two job files
    // go last among the logs because this run has just written them.
    EXPECT_EQ(transport.calls, (Calls{{"startup"},
                                      {"locate https://render.example.com/QXTBM_redirect.cgi"},
                                      {"login renderer s3cret-pw reply-of-site 2121"},
                                      upload("images\\clouds001.tga"),
                                      upload("images\\sky.tga"),
                                      upload("objects\\chair.zrob"),
                                      upload("objects\\table.zrob"),
                                      upload("scenes\\shot.zsc"),
                                      upload("logs\\mod_hist.log"),
                                      upload("logs\\plugins.log"),
                                      upload("logs\\joblog"),
                                      upload("logs\\joblog.html"),
                                      {"shutdown"}}));
    EXPECT_TRUE(exists("logs/joblog"));
    EXPECT_EQ(everythingShown().find("s3cret-pw"), std::string::npos);
}

// Each row lets one step fail. The calls must end at that step, and the shutdown must follow
// exactly when the startup had succeeded.
TEST_F(DeliveryTest, FailingStepReportsAndStillShutsDownAStartedConnection) {
    struct Case {
        const char *label;
        std::int32_t startup;
        std::int32_t locate;
        std::int32_t session;
        // Removes the folder the job files go into, so that writing them fails after a good login.
        bool removeLogs;
        Calls messages;
        Calls transportCalls;
        // Shows how far the monitor got: 3 steps when locating fails, 5 when the login does, 6
        // when the job files cannot be written.
        std::size_t stepCount;
    };
    // Also reported when the startup fails: the site is still asked for in that case, but the
    // attempt counts as not located even if the transport finds it.
    const Call locateFailed = {
        "error Zerith Scene Export - v1.2 / Failed to locate a Cirrant WWW server"};
    const Call loginFailed = {
        "error Zerith Scene Export - v1.2 / Failed to login to Cirrant server"};
    const Call startup = {"startup"};
    const Call locate = {"locate https://render.example.com/QXTBM_redirect.cgi"};
    const Call login = {"login renderer s3cret-pw reply-of-site 2121"};
    const Call shutdown = {"shutdown"};
    // The row that removes the logs folder comes last, because nothing puts the folder back for a
    // row after it.
    const Case cases[] = {
        {"startup fails", 3, 0, 7, false, {locateFailed, unableToUpload}, {startup, locate}, 3},
        {"site not found",
         0,
         1,
         7,
         false,
         {locateFailed, unableToUpload},
         {startup, locate, shutdown},
         3},
        {"no session",
         0,
         0,
         0,
         false,
         {loginFailed, unableToUpload},
         {startup, locate, login, shutdown},
         5},
        {"negative session",
         0,
         0,
         -2,
         false,
         {loginFailed, unableToUpload},
         {startup, locate, login, shutdown},
         5},
        {"job files not written",
         0,
         0,
         7,
         true,
         {unableToUpload},
         {startup, locate, login, shutdown},
         6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // One fixture serves all rows, so what the previous row recorded has to go before the
        // lists are compared as a whole.
        messages.clear();
        steps.clear();
        if (c.removeLogs) {
            std::filesystem::remove_all(native_ / "logs");
        }
        RecordingTransport transport;
        transport.startupResult = c.startup;
        transport.locateResult = c.locate;
        transport.session = c.session;
        EXPECT_EQ(exporter::runDelivery(job, transport), 0);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(transport.calls, c.transportCalls);
        EXPECT_EQ(steps.size(), c.stepCount);
        EXPECT_EQ(everythingShown().find("s3cret-pw"), std::string::npos);
    }
}

// One image is missing and one object is refused. The files after them and the later groups are
// still sent, but the run as a whole returns 0.
TEST_F(DeliveryTest, MissingOrRefusedFilesDoNotStopTheRestOfTheirSet) {
    addFile(job.plan.imageSet, "images\\a.tga", OnDisk::Present);
    addFile(job.plan.imageSet, "images\\b.tga", OnDisk::Missing);
    addFile(job.plan.imageSet, "images\\c.tga", OnDisk::Present);
    // Entered as m, d, k, x, which gives a tree with d to the left of m and k below d. Walked by
    // key it gives d, k, m, x, and without the null object d, m, x.
    addFile(job.plan.objectSet, "objects\\m.zrob", OnDisk::Present);
    addFile(job.plan.objectSet, "objects\\d.zrob", OnDisk::Present);
    addFile(job.plan.objectSet, "objects\\k", OnDisk::NullObject);
    addFile(job.plan.objectSet, "objects\\x.zrob", OnDisk::Present);
    RecordingTransport transport;
    // The refused object is the first of its set, so the uploads of m and x prove that the walk
    // continued after the refusal.
    transport.refused = {hostPath("objects\\d.zrob")};

    EXPECT_EQ(exporter::runDelivery(job, transport), 0);
    // The failures of single files raise no message of their own; the user gets just the closing
    // one.
    EXPECT_EQ(messages, Calls{unableToUpload});
    // The missing b.tga is not offered to the transport at all, while the refused d.zrob is, since
    // only the transport can refuse it.
    EXPECT_EQ(transport.calls, (Calls{{"startup"},
                                      {"locate https://render.example.com/QXTBM_redirect.cgi"},
                                      {"login renderer s3cret-pw reply-of-site 2121"},
                                      upload("images\\a.tga"),
                                      upload("images\\c.tga"),
                                      upload("objects\\d.zrob"),
                                      upload("objects\\m.zrob"),
                                      upload("objects\\x.zrob"),
                                      upload("scenes\\shot.zsc"),
                                      upload("logs\\mod_hist.log"),
                                      upload("logs\\plugins.log"),
                                      upload("logs\\joblog"),
                                      upload("logs\\joblog.html"),
                                      {"shutdown"}}));
    // With a failure on record the closing step is left out, although the connection is still shut
    // down.
    EXPECT_EQ(steps.back(), Call{"0 (none) | Queuing Log Files"});
}

TEST_F(DeliveryTest, QueueFileSetResults) {
    struct Case {
        const char *label;
        // Path and state of each file, entered in this order by addFile.
        std::vector<std::pair<const char *, OnDisk>> files;
        std::int32_t result;
        // Counts the files handed to the transport, which differs from the files in the set when
        // null objects or missing files are among them.
        std::size_t uploads;
    };
    // A set with nothing to send is a success, so an empty one and one of null objects both give 1
    // with 0 uploads. In the last row a.zrob is sent and z.zrob is not found, which gives 0 with 1
    // upload.
    const Case cases[] = {
        {"empty set", {}, 1, 0},
        {"only null objects",
         {{"objects\\n1", OnDisk::NullObject}, {"objects\\n2", OnDisk::NullObject}},
         1,
         0},
        {"null object first",
         {{"objects\\a", OnDisk::NullObject}, {"objects\\b.zrob", OnDisk::Present}},
         1,
         1},
        {"missing last",
         {{"objects\\a.zrob", OnDisk::Present}, {"objects\\z.zrob", OnDisk::Missing}},
         0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The set is new for each row but the folder on disk is not, so a file meant to be missing
        // must not have been written by an earlier row.
        exporter::FileSet set;
        for (const auto &[path, onDisk] : c.files) {
            addFile(set, path, onDisk);
        }
        RecordingTransport transport;
        EXPECT_EQ(
            exporter::queueFileSet(set, exporter::FileKind::Object, job.paths, "/up", transport),
            c.result);
        EXPECT_EQ(transport.calls.size(), c.uploads);
    }
}

} // namespace
