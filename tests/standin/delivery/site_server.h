// A real render site for the delivery tests: lighttpd on a free loopback port, serving HTTPS
// with a certificate openssl makes for the test, basic authentication from a user file,
// mod_webdav on the upload service /dav/ and a redirect from the entry page to it. The fixture
// starts the server and stops it by its process id.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace delivery_test {

struct SiteOptions {
    std::string login = "artist";
    std::string password; // written to the server's user file, never to a command line
    // Where the entry page sends a client, "{port}" standing for the server's port; "" is the
    // site's own /dav/ on its own address.
    std::string redirectTarget;
    // The largest request body the server takes, in KiB; a larger PUT is refused (413).
    std::optional<int> maxRequestKilobytes;
};

class SiteServer {
public:
    // What the machine lacks to run the server, or nothing when it has all of it.
    static std::optional<std::string> missingTools();

    explicit SiteServer(SiteOptions options);
    ~SiteServer();
    SiteServer(const SiteServer &) = delete;
    SiteServer &operator=(const SiteServer &) = delete;

    // Starts the server on its port and waits until it takes connections; false with why in
    // failure() when it does not.
    bool start();
    // Stops the server (SIGTERM, then waits for it); its logs are then complete.
    void stop();
    const std::string &failure() const { return failure_; }

    // "127.0.0.1:PORT", as --site takes it.
    std::string site() const;
    int port() const { return port_; }
    // The certificate of the authority that signed the server's: --cacert.
    std::string caCertificate() const { return (folder_.native() / "ca.pem").string(); }
    // The upload service's folder on disk: store/, incoming/, jobs/N/.
    std::filesystem::path serviceRoot() const { return folder_.native() / "root" / "dav"; }
    // Every file the server wrote or was given (logs, configuration, the service's files).
    const std::filesystem::path &folder() const { return folder_.native(); }
    // The request lines of the access log ("PUT /dav/incoming/... HTTP/1.1" 201), complete
    // once the server has stopped.
    std::vector<std::string> accessLog() const;
    // The size of the largest upload the running server is receiving into a file it has not
    // named yet (the body of a PUT under way); 0 when none.
    std::uint64_t largestUploadUnderWay() const;

private:
    bool startOnPort();
    bool makeCertificates();
    void writeConfiguration();

    SiteOptions options_;
    testsupport::TempFolder folder_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool started_ = false;
    std::string failure_;
};

} // namespace delivery_test
