// One connection to the site over HTTPS (libcurl): the requests the delivery makes, each
// answered by its status line or by why no answer came. Certificates are always verified; no
// redirect is followed, so credentials go to no host but the one a request names.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/delivery/content_key.h"

namespace zrhost::delivery {

// How the delivery proves who it is. A password given here is sent as it is; otherwise
// libcurl takes the one of netrcPath for the request's host (and login, when given).
struct Credentials {
    std::optional<std::string> login;
    std::optional<std::string> password;
    std::optional<std::string> netrcPath;
};

struct ConnectionSettings {
    std::optional<std::string> caCertificate; // a PEM file of the site's own authority
};

struct Answer {
    long status = 0;         // 0 when no answer came
    std::string statusLine;  // "404 Not Found", as the site said it
    std::string failure;     // why no answer came (libcurl's words)
    std::string body;        // kept when asked for
    std::string redirectUrl; // an answer's redirect target, absolute

    bool answered() const { return status != 0; }
    // The site's answer or the failure, for the user.
    std::string text() const;
};

// The body of a PUT, read from an open file as it is sent and hashed on the way, so that what
// reached the site can be told to be the file that was hashed.
struct UploadBody {
    int fd = -1;
    std::uint64_t size = 0;
    Sha256 *hash = nullptr;
    std::uint64_t read = 0;
    bool failed = false;
    std::atomic<std::uint64_t> *bytesSent = nullptr;
};

class DavClient {
public:
    explicit DavClient(ConnectionSettings settings);
    ~DavClient();
    DavClient(const DavClient &) = delete;
    DavClient &operator=(const DavClient &) = delete;

    // A GET without credentials, its redirect not followed.
    Answer locate(const std::string &url);
    // A request without a body; headers are "Name: value". keepBody keeps the answer's body.
    Answer request(const std::string &method, const std::string &url,
                   const Credentials &credentials, const std::vector<std::string> &headers = {},
                   bool keepBody = false);
    Answer put(const std::string &url, const Credentials &credentials, UploadBody &body);

private:
    struct Handle;
    void prepare(const std::string &url, const Credentials *credentials, Answer &answer);
    Answer perform(Answer &answer);

    ConnectionSettings settings_;
    std::unique_ptr<Handle> handle_;
};

// libcurl's start and end, once for the process, before any thread uses it.
void startNetwork();

} // namespace zrhost::delivery
