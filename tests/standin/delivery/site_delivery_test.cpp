// zrhost deliver against a real site (lighttpd with WebDAV over HTTPS, started by the test):
// what arrives, what is sent at all, how failures are told, and where the password never goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "tests/standin/delivery/delivery_package.h"
#include "tests/standin/delivery/site_server.h"

namespace {

using delivery_test::DeliveryEnvironment;
using delivery_test::DeliveryPackage;
using delivery_test::filesUnder;
using delivery_test::PASSWORD;
using delivery_test::SiteOptions;
using delivery_test::SiteServer;
using delivery_test::storeNameOf;
using testsupport::Outcome;
using testsupport::runZrhost;

const char *const LOGIN_FAILED =
    "zrhost: error: Zerith Scene Export - v1.2 / Failed to login to Cirrant server\n";
const char *const LOCATE_FAILED =
    "zrhost: error: Zerith Scene Export - v1.2 / Failed to locate a Cirrant WWW server\n";
const char *const UNABLE_TO_UPLOAD =
    "zrhost: error: Cirrant Upload Processing / Unable to execute upload\n";

// The store names of the bodies PUT since the access log held `from` lines.
std::multiset<std::string> storeNamesPut(const std::vector<std::string> &log, std::size_t from) {
    std::multiset<std::string> names;
    const std::regex put("^PUT /dav/incoming/([0-9a-f]{64}-[0-9]+)\\.[0-9a-f]+ HTTP/1\\.1 201$");
    for (std::size_t i = from; i < log.size(); ++i) {
        std::smatch match;
        if (std::regex_match(log[i], match, put)) {
            names.insert(match[1]);
        }
    }
    return names;
}

class SiteDelivery : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = SiteServer::missingTools()) {
            GTEST_SKIP() << *missing;
        }
        environment_.emplace(folder.native("home"));
    }

    // A server with the test's password, running.
    SiteServer &startServer(SiteOptions options = {}) {
        options.password = PASSWORD;
        server.emplace(std::move(options));
        EXPECT_TRUE(server->start()) << server->failure();
        return *server;
    }

    Outcome deliver(const DeliveryPackage &package, std::vector<std::string> extra = {}) {
        extra.insert(extra.end(), {"--login", "artist", "--cacert", server->caCertificate()});
        return runZrhost(package.deliverArguments(server->site(), extra));
    }

    // The access log up to now: complete once the server has stopped, so it is read between
    // a stop and a start.
    std::vector<std::string> accessLogNow() {
        server->stop();
        std::vector<std::string> log = server->accessLog();
        EXPECT_TRUE(server->start()) << server->failure();
        return log;
    }

    std::filesystem::path job(int number) const {
        return server->serviceRoot() / "jobs" / std::to_string(number);
    }

    testsupport::TempFolder folder;
    std::optional<DeliveryEnvironment> environment_;
    std::optional<SiteServer> server;
};

// The job holds every file of the export but err_info.log, byte for byte at its place, the job
// files with it: joblog's seven lines and joblog.html's link to the job's own upload directory.
TEST_F(SiteDelivery, ADeliveredJobHoldsTheExportsFilesAtTheirPlaces) {
    startServer();
    DeliveryPackage package(folder);
    ASSERT_EQ(package.exportIt().status, 0);
    const Outcome delivered = deliver(package);
    ASSERT_EQ(delivered.status, 0) << delivered.err;
    const std::string uploadDir = "https://" + server->site() + "/dav/jobs/1/";
    EXPECT_NE(delivered.out.find("Delivered " + package.scenePath() + " to " + uploadDir + ": "),
              std::string::npos)
        << delivered.out;

    std::map<std::string, std::string> exported = filesUnder(package.exportFolder());
    ASSERT_EQ(exported.erase("logs/demo/err_info.log"), 1u);
    // Nor the record of what the export wrote, which only a re-export into this folder reads.
    ASSERT_EQ(exported.erase("logs/demo/.export-record"), 1u);
    for (const char *file :
         {"images/demo/shot-sky.tga", "images/demo/wood.tga", "objects/demo/box.zrob",
          "scenes/demo/shot.zrs", "logs/demo/mod_hist.log", "logs/demo/plugins.log",
          "logs/demo/joblog", "logs/demo/joblog.html"}) {
        EXPECT_EQ(exported.count(file), 1u) << file;
    }
    EXPECT_EQ(filesUnder(job(1)), exported);
    EXPECT_EQ(exported["logs/demo/joblog"],
              "filetype\tZRS\r\nimagetype\tTGA\r\nstartframe\t1\r\nendframe\t60\r\n"
              "thumbstep\t10\r\npriority\tNormal\r\n"
              "comments\tJob submission via - Zerith Scene Export - v1.2\r\n");
    EXPECT_NE(exported["logs/demo/joblog.html"].find("<A HREF=" + uploadDir +
                                                     ">Click here to upload files</A>"),
              std::string::npos)
        << exported["logs/demo/joblog.html"];
}

// export --deliver exports and then delivers what the run reported it wrote, in one run; a run
// that did not complete delivers nothing.
TEST_F(SiteDelivery, ExportDeliverSendsWhatTheRunWrote) {
    startServer();
    struct Case {
        const char *label;
        bool missingImage;
        int status;
        std::string told;
        bool delivered;
    };
    const Case cases[] = {
        {"a complete export", false, 0, "Delivered ", true},
        {"an export with a missing image", true, 1,
         "zrhost export: nothing was delivered: the export did not complete\n", false},
    };
    int jobs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempFolder own;
        DeliveryPackage package(own);
        if (c.missingImage) {
            package.addImage("images/lost.tga");
        }
        // The scene written, then exported and delivered in one run.
        ASSERT_EQ(package.exportIt().status, c.missingImage ? 1 : 0);
        std::filesystem::remove_all(package.exportFolder());
        std::vector<std::string> words = package.deliverArguments(server->site());
        words[0] = "export";
        const auto site = std::find(words.begin(), words.end(), "--site");
        *site = "--deliver";
        words.insert(words.end(), {"--login", "artist", "--cacert", server->caCertificate()});
        const Outcome outcome = runZrhost(words);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE((c.status == 0 ? outcome.out : outcome.err).find(c.told), std::string::npos)
            << outcome.out << outcome.err;
        if (c.delivered) {
            ++jobs;
            std::map<std::string, std::string> exported = filesUnder(package.exportFolder());
            exported.erase("logs/demo/err_info.log");
            exported.erase("logs/demo/.export-record");
            EXPECT_EQ(filesUnder(job(jobs)), exported);
        }
        EXPECT_FALSE(std::filesystem::exists(job(jobs + 1)));
    }
}

// On a terminal the delivery's monitor is one bar, as the export's is, showing the bytes the
// transport sent (the stages are no files to count).
TEST_F(SiteDelivery, TheMonitorShowsTheBytesSent) {
    startServer();
    DeliveryPackage package(folder);
    ASSERT_EQ(package.exportIt().status, 0);
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        zrhost::run(package.deliverArguments(
                        server->site(), {"--login", "artist", "--cacert", server->caCertificate()}),
                    {out, err, true, 120});
    ASSERT_EQ(status, 0) << err.str();
    const std::string text = out.str();
    std::smatch sent;
    ASSERT_TRUE(std::regex_search(text, sent, std::regex(R"(sent \(([^)]+)\), )"))) << text;
    const std::size_t lastBar = text.rfind("\r\033[K");
    ASSERT_NE(lastBar, std::string::npos) << text;
    const std::string bar = text.substr(lastBar, text.find('\n', lastBar) - lastBar);
    EXPECT_NE(bar.find("Cirrant Site Delivery ["), std::string::npos) << bar;
    EXPECT_NE(bar.find(" " + sent[1].str() + ", "), std::string::npos) << bar;
    EXPECT_EQ(bar.find("files"), std::string::npos) << bar;
}

// Only what the store lacks is sent: an unchanged package sends no body but its new job page's,
// a changed image sends that image, and a texture two shots share is stored once.
TEST_F(SiteDelivery, OnlyWhatTheStoreLacksIsSent) {
    startServer();
    DeliveryPackage shot(folder);
    ASSERT_EQ(shot.exportIt().status, 0);
    ASSERT_EQ(deliver(shot).status, 0);
    const std::filesystem::path logs = shot.exportFolder() / "logs/demo";
    const std::filesystem::path images = shot.exportFolder() / "images/demo";

    struct Case {
        const char *label;
        std::function<void()> change;
        std::function<std::multiset<std::string>()> expected;
    };
    DeliveryPackage other(folder, "other", "out-other");
    const Case cases[] = {
        {"nothing changed", [] {},
         [&] { return std::multiset<std::string>{storeNameOf(logs / "joblog.html")}; }},
        {"one image changed",
         [&] {
             shot.writeSource("images/shot-sky.tga", "a new sky");
             ASSERT_EQ(shot.exportIt().status, 0);
         },
         [&] {
             return std::multiset<std::string>{storeNameOf(images / "shot-sky.tga"),
                                               storeNameOf(logs / "joblog.html")};
         }},
    };
    int jobNumber = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        c.change();
        const std::size_t before = accessLogNow().size();
        const Outcome delivered = deliver(shot);
        ASSERT_EQ(delivered.status, 0) << delivered.err;
        ++jobNumber;
        EXPECT_EQ(storeNamesPut(accessLogNow(), before), c.expected());
        EXPECT_EQ(filesUnder(job(jobNumber)).at("images/demo/shot-sky.tga"),
                  testsupport::readFile(images / "shot-sky.tga"));
    }

    SCOPED_TRACE("another shot sharing the texture");
    ASSERT_EQ(other.exportIt().status, 0);
    const std::size_t before = accessLogNow().size();
    ASSERT_EQ(deliver(other).status, 0);
    const std::string wood = storeNameOf(images / "wood.tga");
    EXPECT_EQ(storeNamesPut(accessLogNow(), before).count(wood), 0u);
    // One file in the store, and every job's copy of it is that file.
    struct stat stored {};
    ASSERT_EQ(::stat((server->serviceRoot() / "store" / wood).c_str(), &stored), 0);
    EXPECT_EQ(stored.st_nlink, static_cast<nlink_t>(1 + jobNumber + 1));
}

// A failed delivery shows the sequence's notices and ends with status 1.
TEST_F(SiteDelivery, EachFailureShowsTheSequencesNotices) {
    struct Case {
        const char *label;
        std::optional<std::string> password;
        bool trustTheAuthority;
        bool serverRunning;
        std::string redirect;
        std::vector<std::string> told; // in order, on stderr
    };
    const Case cases[] = {
        {"a wrong password",
         "not-the-password",
         true,
         true,
         "",
         {"zrhost deliver: the site did not accept the login at https://", "401 Unauthorized",
          LOGIN_FAILED, UNABLE_TO_UPLOAD}},
        {"an unknown certificate",
         PASSWORD,
         false,
         true,
         "",
         {"SSL certificate problem", LOCATE_FAILED, UNABLE_TO_UPLOAD}},
        {"a site that is not running",
         PASSWORD,
         true,
         false,
         "",
         {"Couldn't connect to server", LOCATE_FAILED, UNABLE_TO_UPLOAD}},
        {"an upload service over plain http",
         PASSWORD,
         true,
         true,
         "http://127.0.0.1:{port}/dav/",
         {"no https address", LOCATE_FAILED, UNABLE_TO_UPLOAD}},
        {"an upload service on another host",
         PASSWORD,
         true,
         true,
         "https://localhost:{port}/dav/",
         {"the netrc has no entry for that host", LOCATE_FAILED, UNABLE_TO_UPLOAD}},
    };
    DeliveryPackage package(folder);
    ASSERT_EQ(package.exportIt().status, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SiteOptions options;
        options.redirectTarget = c.redirect;
        startServer(options);
        if (!c.serverRunning) {
            server->stop();
        }
        DeliveryEnvironment::setPassword(c.password);
        const Outcome outcome = runZrhost(package.deliverArguments(
            server->site(),
            c.trustTheAuthority
                ? std::vector<std::string>{"--login", "artist", "--cacert", server->caCertificate()}
                : std::vector<std::string>{"--login", "artist"}));
        EXPECT_EQ(outcome.status, 1);
        std::size_t at = 0;
        for (const std::string &told : c.told) {
            at = outcome.err.find(told, at);
            EXPECT_NE(at, std::string::npos) << told << "\nin:\n" << outcome.err;
        }
        EXPECT_FALSE(std::filesystem::exists(server->serviceRoot() / "jobs" / "1"));
    }
}

// A package that is not a complete export is refused with the list of its gaps, before the site
// is asked anything.
TEST_F(SiteDelivery, AnIncompletePackageIsRefusedWithItsGaps) {
    struct Case {
        const char *label;
        std::function<void(DeliveryPackage &)> spoil;
        std::vector<std::string> extra;
        std::string gap;
    };
    const Case cases[] = {
        {"an image missing from the export",
         [](DeliveryPackage &package) {
             package.addImage("images/lost.tga");
             ASSERT_EQ(package.exportIt().status, 1);
         },
         {},
         "  image \"images\\demo\\lost.tga\": not found\n"},
        {"a file gone from the export since",
         [](DeliveryPackage &package) {
             std::filesystem::remove(package.exportFolder() / "objects/demo/box.zrob");
         },
         {},
         "  object \"objects\\demo\\box.zrob\": not found\n"},
        {"mod_hist.log does not list a planned file",
         [](DeliveryPackage &package) {
             const std::filesystem::path log = package.exportFolder() / "logs/demo/mod_hist.log";
             std::string text = testsupport::readFile(log);
             const std::size_t at = text.find(" Relocated to: ");
             text.replace(at, 1, "#");
             testsupport::TempFolder::writeNative(log, text);
         },
         {},
         "/out/objects/demo/box.zrob: not listed in "},
        {"the export was made with another project",
         [](DeliveryPackage &) {},
         {"--project", "other"},
         "/out/scenes/other/shot.zrs"},
    };
    startServer();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempFolder own;
        DeliveryPackage package(own);
        ASSERT_EQ(package.exportIt().status, 0);
        c.spoil(package);
        std::vector<std::string> words = package.deliverArguments(
            server->site(), {"--login", "artist", "--cacert", server->caCertificate()});
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        // A second --project replaces none: the words are the export's but for this one.
        if (!c.extra.empty()) {
            const auto project = std::find(words.begin(), words.end(), "--project");
            words.erase(project, project + 2);
        }
        const Outcome outcome = runZrhost(words);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find(" holds no complete export of " + package.scenePath() +
                                   "; nothing was delivered:\n"),
                  std::string::npos)
            << outcome.err;
        EXPECT_NE(outcome.err.find(c.gap), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find("Cirrant"), std::string::npos) << outcome.err;
    }
    server->stop();
    EXPECT_EQ(server->accessLog(), std::vector<std::string>());
}

// A file the site refuses is named with the site's answer; the rest of the job still arrives,
// and the delivery ends with status 1.
TEST_F(SiteDelivery, AFileTheSiteRefusesIsNamedWithItsAnswer) {
    SiteOptions options;
    options.maxRequestKilobytes = 64;
    startServer(options);
    DeliveryPackage package(folder);
    package.writeSource("images/large.tga", std::string(200 * 1024, 'L'));
    package.addImage("images/large.tga");
    ASSERT_EQ(package.exportIt().status, 0);
    const Outcome outcome = deliver(package);
    EXPECT_EQ(outcome.status, 1);
    const std::string large = (package.exportFolder() / "images/demo/large.tga").string();
    EXPECT_NE(outcome.err.find("zrhost deliver: not delivered: " + large + ": 413 "),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find(UNABLE_TO_UPLOAD), std::string::npos) << outcome.err;
    const auto arrived = filesUnder(job(1));
    EXPECT_EQ(arrived.count("images/demo/large.tga"), 0u);
    EXPECT_EQ(arrived.count("images/demo/wood.tga"), 1u);
    EXPECT_EQ(arrived.count("logs/demo/joblog.html"), 1u);
}

// The server stops while a large file is on its way: the delivery fails and names the file, the
// store holds no partial or temporary file (each stored file is the content its name says), and
// the next delivery completes, sending only what the store lacks.
TEST_F(SiteDelivery, AnInterruptedDeliveryLeavesNoPartialFileAndTheNextCompletes) {
    startServer();
    DeliveryPackage package(folder);
    std::string large(128u << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    package.writeSource("images/zz-large.tga", large);
    package.addImage("images/zz-large.tga");
    ASSERT_EQ(package.exportIt().status, 0);

    std::atomic<bool> done = false;
    Outcome interrupted{};
    std::thread delivery([&] {
        interrupted = deliver(package);
        done = true;
    });
    bool stoppedDuringThePut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        if (server->largestUploadUnderWay() >= (1u << 20)) {
            server->stop();
            stoppedDuringThePut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    delivery.join();
    ASSERT_TRUE(stoppedDuringThePut) << "the delivery ended before the server saw the large PUT";
    EXPECT_EQ(interrupted.status, 1);
    const std::string largeExported =
        (package.exportFolder() / "images/demo/zz-large.tga").string();
    EXPECT_NE(interrupted.err.find("zrhost deliver: not delivered: " + largeExported + ": "),
              std::string::npos)
        << interrupted.err;
    for (const auto &[name, bytes] : filesUnder(server->serviceRoot() / "store")) {
        EXPECT_EQ(storeNameOf(server->serviceRoot() / "store" / name), name);
    }
    EXPECT_TRUE(filesUnder(server->serviceRoot() / "incoming").empty());

    // Running it again sends only what the store lacks: the images before the large one in key
    // order were stored before the server stopped.
    EXPECT_EQ(filesUnder(server->serviceRoot() / "store")
                  .count(storeNameOf(package.exportFolder() / "images/demo/wood.tga")),
              1u);
    std::set<std::string> storedBefore;
    for (const auto &[name, bytes] : filesUnder(server->serviceRoot() / "store")) {
        storedBefore.insert(name);
    }
    const std::size_t requestsBefore = server->accessLog().size();
    ASSERT_TRUE(server->start()) << server->failure();
    const Outcome again = deliver(package);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(testsupport::readFile(job(2) / "images/demo/zz-large.tga"), large);
    const std::multiset<std::string> sentAgain = storeNamesPut(accessLogNow(), requestsBefore);
    EXPECT_EQ(sentAgain.count(storeNameOf(largeExported)), 1u);
    for (const std::string &name : sentAgain) {
        EXPECT_EQ(storedBefore.count(name), 0u) << name << " was stored already";
    }
}

} // namespace
