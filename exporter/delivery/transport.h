// The network operations the delivery sequence relies on. Only their results matter to the
// sequence; what goes over the wire is the transport's own business.
#pragma once

#include <cstdint>
#include <string>

namespace exporter {

class Transport {
public:
    virtual ~Transport() = default;

    // 0 when the network is ready.
    virtual std::int32_t netStartup() = 0;
    // 0 when the site answered; siteReply, empty on entry, then holds what netLogin needs.
    virtual std::int32_t netLocateSite(const std::string &url, std::string &siteReply) = 0;
    // A session number, greater than 0 when logged in; uploadDir, empty on entry, then
    // holds the job's upload directory.
    virtual std::int32_t netLogin(const std::string &login, const std::string &password,
                                  const std::string &siteReply, std::int32_t port,
                                  std::string &uploadDir) = 0;
    // 0 when the site accepted the file.
    virtual std::int32_t netUploadFile(const std::string &uploadDir, const std::string &path) = 0;
    virtual void netShutdown() = 0;
};

// The module's own transport. It reaches no site: startup, lookup and uploads succeed, the
// login never yields a session, and the reply and upload directory stay empty.
Transport &moduleTransport();

} // namespace exporter
