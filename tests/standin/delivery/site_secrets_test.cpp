// Where a delivery's credentials come from, and where the password never goes: no output, log,
// profile or job file holds it, and without credentials nothing reaches the site.
#include <gtest/gtest.h>

#include "tests/standin/delivery/delivery_package.h"
#include "tests/standin/delivery/site_server.h"

namespace {

using delivery_test::DeliveryEnvironment;
using delivery_test::DeliveryPackage;
using delivery_test::filesUnder;
using delivery_test::PASSWORD;
using delivery_test::SiteOptions;
using delivery_test::SiteServer;
using testsupport::Outcome;
using testsupport::runZrhost;

class SiteSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = SiteServer::missingTools()) {
            GTEST_SKIP() << *missing;
        }
        environment_.emplace(folder.native("home"));
        SiteOptions options;
        options.password = PASSWORD;
        server.emplace(options);
        ASSERT_TRUE(server->start()) << server->failure();
        ASSERT_EQ(package.exportIt().status, 0);
    }

    void writeNetrc(const std::string &text, std::filesystem::perms perms) const {
        const std::string path = folder.write("home/.netrc", text);
        std::filesystem::permissions(path, perms);
    }

    testsupport::TempFolder folder;
    std::optional<DeliveryEnvironment> environment_;
    std::optional<SiteServer> server;
    DeliveryPackage package{folder};
};

const std::filesystem::perms PRIVATE =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Every way to the password: the environment, or the netrc libcurl reads; the login from
// --login, the profile, or the netrc. Without a login or a password zrhost stops with its own
// line before the sequence, and the site sees no request.
TEST_F(SiteSecrets, CredentialsComeFromTheNetrcOrTheEnvironmentOnly) {
    const std::string host = "127.0.0.1";
    const std::string netrcEntry = "machine " + host + " login artist password " + PASSWORD + "\n";
    struct Case {
        const char *label;
        std::optional<std::string> environmentPassword;
        std::optional<std::string> netrc;
        std::filesystem::perms netrcPerms;
        std::optional<std::string> profileLogin;
        std::vector<std::string> loginOption;
        int status;
        std::string told; // on stderr, or on stdout for a delivery
    };
    const Case cases[] = {
        {"the environment's password, --login",
         PASSWORD,
         std::nullopt,
         PRIVATE,
         std::nullopt,
         {"--login", "artist"},
         0,
         "Delivered "},
        {"the netrc's login and password",
         std::nullopt,
         netrcEntry,
         PRIVATE,
         std::nullopt,
         {},
         0,
         "Delivered "},
        {"the profile's login, the netrc's password",
         std::nullopt,
         "machine " + host + " login someone password other\n" + netrcEntry,
         PRIVATE,
         "artist",
         {},
         0,
         "Delivered "},
        {"no password anywhere",
         std::nullopt,
         std::nullopt,
         PRIVATE,
         std::nullopt,
         {"--login", "artist"},
         1,
         "zrhost deliver: no password for artist at 127.0.0.1: put it in ~/.netrc"},
        {"no login anywhere",
         PASSWORD,
         std::nullopt,
         PRIVATE,
         std::nullopt,
         {},
         1,
         "zrhost deliver: no login for 127.0.0.1: give --login NAME"},
        {"the built-in login given",
         PASSWORD,
         std::nullopt,
         PRIVATE,
         std::nullopt,
         {"--login", "no_login"},
         1,
         "zrhost deliver: no login for 127.0.0.1"},
        {"a netrc its group can read",
         PASSWORD,
         netrcEntry,
         PRIVATE | std::filesystem::perms::group_read,
         std::nullopt,
         {"--login", "artist"},
         1,
         "is readable or writable by others than its owner; make it private (chmod 600 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(folder.native("home/.netrc"));
        if (c.netrc) {
            writeNetrc(*c.netrc, c.netrcPerms);
        }
        folder.write("install/exporter.cfg",
                     c.profileLogin ? "login," + *c.profileLogin + ",noop\n" : std::string());
        DeliveryEnvironment::setPassword(c.environmentPassword);
        server->stop();
        const std::size_t requestsBefore = server->accessLog().size();
        ASSERT_TRUE(server->start()) << server->failure();
        std::vector<std::string> extra = c.loginOption;
        extra.insert(extra.end(), {"--cacert", server->caCertificate()});
        const Outcome outcome = runZrhost(package.deliverArguments(server->site(), extra));
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE((c.status == 0 ? outcome.out : outcome.err).find(c.told), std::string::npos)
            << outcome.out << outcome.err;
        server->stop();
        if (c.status != 0) {
            EXPECT_EQ(outcome.err.find("Cirrant"), std::string::npos) << outcome.err;
            EXPECT_EQ(server->accessLog().size(), requestsBefore);
        }
        ASSERT_TRUE(server->start()) << server->failure();
    }
}

// A site whose upload service is on another host that the netrc names: that host is sent its
// own entry's credentials, never the site's (neither the environment's password nor the site
// host's entry).
TEST(SiteSecretsElsewhere, AnotherHostIsSentOnlyItsOwnNetrcEntry) {
    if (const auto missing = SiteServer::missingTools()) {
        GTEST_SKIP() << *missing;
    }
    testsupport::TempFolder folder;
    DeliveryEnvironment environment(folder.native("home"));
    DeliveryEnvironment::setPassword("the-site-hosts-password");
    SiteOptions options;
    options.password = PASSWORD;
    options.redirectTarget = "https://localhost:{port}/dav/";
    SiteServer server(options);
    ASSERT_TRUE(server.start()) << server.failure();
    DeliveryPackage package(folder);
    ASSERT_EQ(package.exportIt().status, 0);
    const std::string netrc =
        folder.write("home/.netrc", "machine 127.0.0.1 login artist password not-this-one\n"
                                    "machine localhost login artist password " +
                                        std::string(PASSWORD) + "\n");
    std::filesystem::permissions(netrc, PRIVATE);
    const Outcome outcome = runZrhost(package.deliverArguments(
        server.site(), {"--login", "artist", "--cacert", server.caCertificate()}));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("Delivered " + package.scenePath() + " to https://localhost:" +
                               std::to_string(server.port()) + "/dav/jobs/1/"),
              std::string::npos)
        << outcome.out;
}

// A password a user added to exporter.cfg is not sent (one line says why); the real one, from
// the environment, appears in no output and in no file the delivery, the export or the site
// wrote: not in the profile, the logs, the job files, the store or the server's logs.
TEST_F(SiteSecrets, ThePasswordIsWrittenNowhere) {
    const std::string profilePassword = "profile-secret-41d2";
    std::vector<Outcome> outcomes;
    outcomes.push_back(package.exportIt());
    // Added by hand after the export saved the profile, as a user would.
    folder.write("install/exporter.cfg",
                 "login,artist,noop\npassword," + profilePassword + ",noop\n");
    outcomes.push_back(
        runZrhost(package.deliverArguments(server->site(), {"--cacert", server->caCertificate()})));
    ASSERT_EQ(outcomes.back().status, 0) << outcomes.back().err;
    EXPECT_NE(outcomes.back().err.find("zrhost deliver: the password in exporter.cfg is not sent: "
                                       "a delivery takes it from ~/.netrc or "
                                       "ZRHOST_DELIVERY_PASSWORD\n"),
              std::string::npos)
        << outcomes.back().err;
    DeliveryEnvironment::setPassword("a-wrong-one");
    outcomes.push_back(runZrhost(package.deliverArguments(
        server->site(), {"--login", "artist", "--cacert", server->caCertificate()})));
    EXPECT_EQ(outcomes.back().status, 1);
    server->stop();

    for (const Outcome &outcome : outcomes) {
        for (const std::string &secret : {std::string(PASSWORD), profilePassword}) {
            EXPECT_EQ((outcome.out + outcome.err).find(secret), std::string::npos) << secret;
        }
        EXPECT_EQ((outcome.out + outcome.err).find("a-wrong-one"), std::string::npos);
    }
    // Every file the test's folder holds, the server's own user file aside.
    const auto written = filesUnder(folder.native());
    const auto site = filesUnder(server->folder());
    for (const auto &[files, name] :
         std::vector<std::pair<const std::map<std::string, std::string> *, std::string>>{
             {&written, "install/exporter.cfg"},
             {&written, "out/logs/demo/joblog.html"},
             {&written, "out/logs/demo/mod_hist.log"},
             {&site, "access.log"},
             {&site, "error.log"}}) {
        EXPECT_EQ(files->count(name), 1u) << name << " is among the files searched";
    }
    for (const auto &[name, bytes] : written) {
        EXPECT_EQ(bytes.find(PASSWORD), std::string::npos) << name;
        EXPECT_EQ(bytes.find("a-wrong-one"), std::string::npos) << name;
    }
    for (const auto &[name, bytes] : site) {
        if (name != "users") {
            EXPECT_EQ(bytes.find(PASSWORD), std::string::npos) << name;
        }
        EXPECT_EQ(bytes.find(profilePassword), std::string::npos) << name;
        EXPECT_EQ(bytes.find("a-wrong-one"), std::string::npos) << name;
    }
}

} // namespace
