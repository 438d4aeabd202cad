// The delivery's rules on texts: the site's address, a file's place in its job and on the
// wire, the site's job listing, what a netrc says and who a delivery logs in as.
#include <gtest/gtest.h>

#include "standin/cli/deliver/delivery_login.h"
#include "standin/delivery/job_places.h"
#include "standin/delivery/netrc.h"
#include "standin/delivery/site_address.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace zrhost::delivery;

// Each row feeds one --site value to siteAddressProblem, which returns a problem or nothing, and
// hostOfSite is asked for the host only where the address is accepted. A site is a bare host with
// an optional port, so a path, user, query or blank makes it a problem.
TEST(DeliveryRules, SiteAddresses) {
    struct Case {
        const char *label;
        const char *site;
        bool accepted;
        const char *host;
    };
    // The port rows sit on the edges of the range: 0 and 65536 are both refused, as is a colon
    // with nothing after it. An IPv6 address needs its brackets, since its own colons could not be
    // told from the one before the port; "[::1]:443" gives the host "::1", without brackets or
    // port.
    const Case cases[] = {
        {"a name", "farm.example.com", true, "farm.example.com"},
        {"a name and a port", "farm.example.com:8443", true, "farm.example.com"},
        {"an IPv4 address and a port", "127.0.0.1:18443", true, "127.0.0.1"},
        {"an IPv6 address", "[::1]:443", true, "::1"},
        {"a path after the host", "farm.example.com/other", false, ""},
        {"a user before the host", "me@farm.example.com", false, ""},
        {"a query", "farm.example.com?x=1", false, ""},
        {"a blank", "farm example", false, ""},
        {"port 0", "farm:0", false, ""},
        {"port too large", "farm:65536", false, ""},
        {"a port that is no number", "farm:https", false, ""},
        {"an empty port", "farm:", false, ""},
        {"no host", ":443", false, ""},
        {"a leading dash", "-farm", false, ""},
        {"IPv6 without brackets' end", "[::1", false, ""},
        {"text after the brackets", "[::1]x", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // An empty optional means the address is fine, hence the negation before comparing with
        // accepted.
        EXPECT_EQ(!siteAddressProblem(c.site).has_value(), c.accepted) << c.site;
        // Refused rows carry an empty host as a filler, so the host is compared for accepted rows
        // only.
        if (c.accepted) {
            EXPECT_EQ(hostOfSite(c.site), c.host);
        }
    }
}

// urlParts splits a full URL into scheme, host and a flag for user information. The port and the
// path are not part of what is compared, and a text without a scheme, such as "/dav/", gives no
// parts at all.
TEST(DeliveryRules, UrlParts) {
    struct Case {
        const char *label;
        const char *url;
        std::optional<std::tuple<std::string, std::string, bool>> parts;
    };
    // The two rows with a user expect the plain host "farm.example.com": whatever stands before
    // the '@' must show up in the flag and never in the host, or a comparison of hosts would go
    // wrong.
    const Case cases[] = {
        {"https", "https://farm.example.com:8443/dav/",
         std::tuple{"https", "farm.example.com", false}},
        {"http", "http://farm.example.com/dav/", std::tuple{"http", "farm.example.com", false}},
        {"IPv6", "https://[::1]:8443/dav/", std::tuple{"https", "::1", false}},
        {"a user", "https://me@farm.example.com/dav/",
         std::tuple{"https", "farm.example.com", true}},
        {"a user and password", "https://me:pw@farm.example.com/",
         std::tuple{"https", "farm.example.com", true}},
        {"no URL", "/dav/", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto parts = urlParts(c.url);
        // This has to be an ASSERT: it ends the test when only one side has parts, so the
        // dereference of c.parts below cannot meet an empty optional.
        ASSERT_EQ(parts.has_value(), c.parts.has_value());
        if (parts) {
            EXPECT_EQ(std::tuple(parts->scheme, parts->host, parts->hasUserInfo), *c.parts);
        }
    }
}

// placeInExport turns a full Windows path into a path relative to the export folder, with '/'
// between its parts. It yields nothing for a path that is not below that folder.
TEST(DeliveryRules, PlacesInTheExport) {
    struct Case {
        const char *label;
        const char *folder;
        const char *path;
        std::optional<std::string> place;
    };
    // A plain prefix test would not do: "Z:\work\outside\a.tga" begins with "Z:\work\out", yet
    // lies in a sibling folder, so the prefix must end at a separator. Both separators may occur
    // in one path, a trailing one on the folder changes nothing, and a ".." is refused although
    // the text before it matches. Bytes above 127 pass through unchanged.
    const Case cases[] = {
        {"an image", "Z:\\work\\out", "Z:\\work\\out\\images\\demo\\sky.tga",
         "images/demo/sky.tga"},
        {"a log joined with '/'", "Z:\\work\\out", "Z:\\work\\out\\logs\\demo/mod_hist.log",
         "logs/demo/mod_hist.log"},
        {"a folder given with a trailing separator", "Z:\\work\\out\\",
         "Z:\\work\\out\\scenes\\s.zrs", "scenes/s.zrs"},
        {"a sibling folder that begins alike", "Z:\\work\\out", "Z:\\work\\outside\\a.tga",
         std::nullopt},
        {"outside", "Z:\\work\\out", "Z:\\other\\a.tga", std::nullopt},
        {"the folder itself", "Z:\\work\\out", "Z:\\work\\out", std::nullopt},
        {"a way out through ..", "Z:\\work\\out", "Z:\\work\\out\\..\\secret", std::nullopt},
        {"a name with blanks and bytes", "Z:\\o", "Z:\\o\\images\\a b\xe9.tga",
         "images/a b\xe9.tga"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(placeInExport(c.folder, c.path), c.place);
    }
}

// A place has two uses on the wire: urlPath gives its percent-encoded form, and parentCollections
// lists the folders above it, each with a trailing '/'.
TEST(DeliveryRules, PlacesOnTheWire) {
    struct Case {
        const char *label;
        const char *place;
        const char *path;
        std::vector<std::string> collections;
    };
    // Left unencoded, '?' would start a query, '#' a fragment and '%' an escape, so "a b%#?.tga"
    // becomes "a%20b%25%23%3F.tga". The '/' between folders stays as it is, and so do letters,
    // digits, '-', '.', '_' and '~'.
    const Case cases[] = {
        {"plain", "images/demo/sky.tga", "images/demo/sky.tga", {"images/", "images/demo/"}},
        {"a blank, a percent, a hash, a question mark",
         "images/a b%#?.tga",
         "images/a%20b%25%23%3F.tga",
         {"images/"}},
        {"a byte above 127", "images/\xe9.tga", "images/%E9.tga", {"images/"}},
        {"unreserved characters kept", "logs/a-b_c.d~e", "logs/a-b_c.d~e", {"logs/"}},
        {"no folder", "joblog", "joblog", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(urlPath(c.place), c.path);
        // The order counts in this comparison: outer folders come first, "images/" before
        // "images/demo/", because a WebDAV collection can only be made inside one that exists. A
        // place without a folder has no parents.
        EXPECT_EQ(parentCollections(c.place), c.collections);
    }
}

// hrefsOf pulls the href texts out of a WebDAV listing in document order, and nextJobNumber takes
// the highest job number among their last path parts and adds one. With no job found the answer is
// 1.
TEST(DeliveryRules, TheNextJobNumber) {
    struct Case {
        const char *label;
        const char *multistatus;
        std::vector<std::string> hrefs;
        std::optional<std::int32_t> next;
    };
    // Numbers compare as numbers, not as text: of 10, 2 and 1 the highest is 10, so the next is
    // 11. A last part counts only if it is a plain number, so "07", "3a" and "-4" are passed over.
    // The listing's own entry "/dav/jobs/" is no job either. After 2147483647 no 32-bit number is
    // left and the result is empty, whereas 99999999999 does not fit in the first place and is
    // ignored, giving 1.
    const Case cases[] = {
        {"no job yet",
         "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\"><D:response>"
         "<D:href>/dav/jobs/</D:href></D:response></D:multistatus>",
         {"/dav/jobs/"},
         1},
        {"jobs 1, 2 and 10, unordered",
         "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/jobs/</d:href></d:response>"
         "<d:response><d:href>/dav/jobs/10/</d:href></d:response>"
         "<d:response><d:href>/dav/jobs/2/</d:href></d:response>"
         "<d:response><d:href>https://farm/dav/jobs/1</d:href></d:response></d:multistatus>",
         {"/dav/jobs/", "/dav/jobs/10/", "/dav/jobs/2/", "https://farm/dav/jobs/1"},
         11},
        {"no prefix, other members ignored",
         "<multistatus xmlns=\"DAV:\"><response><href>/j/07/</href></response>"
         "<response><href>/j/notes.txt</href></response><response><href>/j/3a/</href></response>"
         "<response><href>/j/-4/</href></response></multistatus>",
         {"/j/07/", "/j/notes.txt", "/j/3a/", "/j/-4/"},
         1},
        {"encoded and escaped hrefs",
         "<D:href>/dav/jobs%2F5/</D:href><D:href>/a&amp;b/6/</D:href>",
         {"/dav/jobs/5/", "/a&b/6/"},
         7},
        {"the highest session number taken",
         "<D:href>/jobs/2147483647/</D:href>",
         {"/jobs/2147483647/"},
         std::nullopt},
        {"a number beyond any session number",
         "<D:href>/jobs/99999999999/</D:href>",
         {"/jobs/99999999999/"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The namespace prefix may be "D:", "d:" or absent. Entities and percent escapes are both
        // undone, so "/dav/jobs%2F5/" comes back as "/dav/jobs/5/" and "&amp;" as "&".
        EXPECT_EQ(hrefsOf(c.multistatus), c.hrefs);
        // The expected hrefs go in here, not the ones just parsed, so a parsing failure does not
        // hide or cause a failure of the numbering.
        EXPECT_EQ(nextJobNumber(c.hrefs), c.next);
    }
}

// netrcEntryFor finds the entry that applies to a host and, if one is given, a login;
// netrcNamesHost tells whether a machine entry names that host. The two differ for a default
// entry, which applies to "farm" without naming it.
TEST(DeliveryRules, NetrcEntries) {
    struct Case {
        const char *label;
        const char *netrc;
        const char *host;
        std::optional<std::string> login;
        std::optional<std::pair<std::string, bool>> entry; // login, has a password
        bool namesHost;
    };
    // Words are read by their position: in "machine x login farm password farm" the host "farm"
    // appears only as a value and matches nothing. A macdef body runs to the next blank line, so
    // the "fake" entry inside it is skipped and "artist" is found without a password. Host names
    // match in any case.
    const Case cases[] = {
        {"one machine", "machine farm login artist password pw\n", "farm", std::nullopt,
         std::pair{"artist", true}, true},
        {"the host's case", "machine FARM.example login artist password pw", "farm.EXAMPLE",
         std::nullopt, std::pair{"artist", true}, true},
        {"another machine, then default", "machine other login a password b\ndefault login d",
         "farm", std::nullopt, std::pair{"d", false}, false},
        {"no entry", "machine other login a password b", "farm", std::nullopt, std::nullopt, false},
        {"the entry of the login asked for",
         "machine farm login someone password x\nmachine farm login artist password y", "farm",
         "artist", std::pair{"artist", true}, true},
        {"an entry without login fits any", "machine farm password y", "farm", "artist",
         std::pair{"", true}, true},
        {"a quoted password with a blank and escapes",
         "machine farm login artist password \"a b\\\"c\"", "farm", std::nullopt,
         std::pair{"artist", true}, true},
        {"a macdef body is no entry",
         "macdef init\nmachine farm login fake password fake\n\nmachine farm login artist", "farm",
         std::nullopt, std::pair{"artist", false}, true},
        {"one line, tabs", "machine\tfarm\tlogin\tartist", "farm", std::nullopt,
         std::pair{"artist", false}, true},
        {"a host named like a keyword's value", "machine x login farm password farm", "farm",
         std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto entry = netrcEntryFor(c.netrc, c.host, c.login);
        ASSERT_EQ(entry.has_value(), c.entry.has_value());
        if (entry) {
            // An entry without a login is still returned when one was asked for, and its login
            // stays empty: the row asking for "artist" expects "".
            EXPECT_EQ(std::pair(entry->login, entry->hasPassword), *c.entry);
        }
        EXPECT_EQ(netrcNamesHost(c.netrc, c.host), c.namesHost);
    }
}

// The login comes from --login, then the profile, then the netrc, where an empty profile login or
// "no_login" counts as none. The password comes from the environment if it is set there, otherwise
// from a netrc entry that fits the login.
TEST(DeliveryRules, WhoADeliveryLogsInAs) {
    struct Case {
        const char *label;
        std::optional<std::string> loginOption;
        std::string profileLogin;
        bool environmentPassword;
        std::optional<std::string> netrc;
        std::optional<std::pair<std::string, bool>> chosen; // login, password from environment
        std::string problem;
    };
    // Row three has a password in both places and expects true, so the environment wins. In row
    // five the netrc does hold a password, but for "netrc" and not for "given", so it must not be
    // used and the delivery is refused.
    const Case cases[] = {
        {"--login first", "given", "profiled", true, "machine farm login netrc password p",
         std::pair{"given", true}, ""},
        {"then the profile's", std::nullopt, "profiled", true, std::nullopt,
         std::pair{"profiled", true}, ""},
        {"the built-in login of the profile is none", std::nullopt, "no_login", true,
         "machine farm login netrc password p", std::pair{"netrc", true}, ""},
        {"the netrc's password for that login", std::nullopt, "no_login", false,
         "machine farm login netrc password p", std::pair{"netrc", false}, ""},
        {"the netrc holds no password for the login", "given", "no_login", false,
         "machine farm login netrc password p", std::nullopt,
         "no password for given at farm: put it in ~/.netrc (machine farm login given password "
         "...) or in ZRHOST_DELIVERY_PASSWORD"},
        {"the netrc's entry without a password", std::nullopt, "no_login", false,
         "machine farm login netrc", std::nullopt, "no password for netrc at farm"},
        {"no login anywhere", std::nullopt, "no_login", true, std::nullopt, std::nullopt,
         "no login for farm: give --login NAME, or a login for farm in ~/.netrc"},
        {"--login no_login", "no_login", "", true, std::nullopt, std::nullopt, "no login for farm"},
        {"an empty profile login", std::nullopt, "", true, std::nullopt, std::nullopt,
         "no login for farm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The values are given by position: host, --login, the profile's login, whether the
        // environment holds a password, and the netrc's text, which is empty when there is none.
        const auto chosen = zrhost::chooseDeliveryLogin(
            {"farm", c.loginOption, c.profileLogin, c.environmentPassword, c.netrc});
        if (c.chosen) {
            // On failure the variant holds the problem text, which is then printed. The streamed
            // std::get runs only in that case, so it does not throw when a login was chosen.
            ASSERT_TRUE(std::holds_alternative<zrhost::DeliveryLogin>(chosen))
                << std::get<std::string>(chosen);
            const auto &login = std::get<zrhost::DeliveryLogin>(chosen);
            EXPECT_EQ(std::pair(login.login, login.passwordFromEnvironment), *c.chosen);
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(chosen));
            // Only the beginning is compared, so a row may give a shorter text, such as "no login
            // for farm", and leave out the advice that follows it.
            EXPECT_TRUE(std::get<std::string>(chosen).starts_with(c.problem))
                << std::get<std::string>(chosen);
        }
    }
}

} // namespace

namespace {

// A bad command line is refused with status 2 before anything is read or sent.
TEST(DeliverCommandLine, BadArgumentsAreRefused) {
    const testsupport::TempFolder folder;
    // The scene really exists, so a refusal cannot be put down to a missing scene file.
    const std::string scene = folder.write("content/scenes/shot.zrs", "FrameRange 1 1\n");
    // This path is only named, never created, which is what lets its absence be checked after each
    // run.
    const std::string out = folder.native("out").string();
    struct Case {
        const char *label;
        std::vector<std::string> words;
        std::string told;
    };
    // Each row's last text is a fragment to be found anywhere in the error output. The --cacert
    // row passes an existing folder, which is refused all the same because it is not a file. The
    // export rows cover options that need --deliver or do not go with it.
    const Case cases[] = {
        {"no --to", {"deliver", scene, "--site", "farm"}, "--to DIR is required"},
        {"no --site", {"deliver", scene, "--to", out}, "--site HOST[:PORT] is required"},
        {"a site with a path",
         {"deliver", scene, "--to", out, "--site", "farm/x"},
         "--site farm/x: a host name holds only letters, digits, '-' and '.'"},
        {"a site with a user",
         {"deliver", scene, "--to", out, "--site", "me@farm"},
         "--site me@farm: "},
        {"a bad port",
         {"deliver", scene, "--to", out, "--site", "farm:99999"},
         "the port must be a number from 1 to 65535"},
        {"a --cacert that is no file",
         {"deliver", scene, "--to", out, "--site", "farm", "--cacert", folder.native().string()},
         ": no such file"},
        {"a password option",
         {"deliver", scene, "--to", out, "--site", "farm", "--password", "x"},
         "--password"},
        {"no scene", {"deliver", "--to", out, "--site", "farm"}, "SCENE"},
        {"export: --login without --deliver",
         {"export", scene, "--to", out, "--login", "a"},
         "--login goes with --deliver"},
        {"export: --cacert without --deliver",
         {"export", scene, "--to", out, "--cacert", scene},
         "--cacert goes with --deliver"},
        {"export: --deliver with --json",
         {"export", scene, "--to", out, "--deliver", "farm", "--json"},
         "--deliver does not go with --json"},
        {"export: a bad site",
         {"export", scene, "--to", out, "--deliver", "farm/x"},
         "--deliver farm/x: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const testsupport::Outcome outcome = testsupport::runZrhost(c.words);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.told), std::string::npos) << outcome.err;
        // A refused command must not have begun an export. The folder is shared by all rows, so
        // one that creates it makes the later rows fail here too; the first failing label is the
        // one to look at.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

} // namespace
