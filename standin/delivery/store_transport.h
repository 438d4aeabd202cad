// The delivery's transport to a render site over HTTPS and WebDAV. The site's entry page
// redirects to its upload service, a WebDAV collection holding:
//   store/SHA256-SIZE   every file content the site has been sent, each once
//   incoming/           uploads on their way into the store
//   jobs/N/             one collection per job, its files at their places in the export
//                       (images/..., objects/..., scenes/..., logs/...), copied from the store
// A file is sent only when the store lacks its content. It is sent to a name of its own under
// incoming/ and moved into the store without overwriting, so the store never holds a partial
// file, and a job keeps its files as they were when it was sent.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "exporter/delivery/transport.h"
#include "standin/delivery/dav_client.h"
#include "standin/delivery/lookahead.h"

namespace zrhost::delivery {

struct SiteSettings {
    std::string site; // HOST[:PORT], checked by siteAddressProblem
    ConnectionSettings connection;
    // For the site's own host. The netrc's text tells which other host the site may send the
    // delivery to: one with an entry of its own, whose credentials libcurl then takes from it.
    Credentials credentials;
    std::optional<std::string> netrcText;
    std::string exportFolder;      // host path; each file's place in the job is its path under it
    std::ostream *notes = nullptr; // why a step failed, a line each, after notePrefix
    std::string notePrefix = "zrhost deliver: ";
};

struct FailedUpload {
    std::string path;   // native
    std::string answer; // the site's answer, or why the file was not sent
};

class StoreTransport final : public exporter::Transport {
public:
    // Connections probing ahead of the uploads, besides the one that uploads.
    static constexpr std::size_t LOOKAHEAD_CONNECTIONS = 3;

    explicit StoreTransport(SiteSettings settings);
    ~StoreTransport() override;

    // The files the sequence will upload, in its order (host paths), so that the next ones are
    // hashed and looked up while one is sent. A file not named here is probed when it comes.
    void expectUploads(std::vector<std::string> hostPaths);

    std::int32_t netStartup() override;
    std::int32_t netLocateSite(const std::string &url, std::string &siteReply) override;
    // The login is the sequence's; the password argument is never sent: the credentials are
    // the transport's own (a password of the environment, else the netrc's).
    std::int32_t netLogin(const std::string &login, const std::string &password,
                          const std::string &siteReply, std::int32_t port,
                          std::string &uploadDir) override;
    // 0 once the file is stored and copied to its place in the job.
    std::int32_t netUploadFile(const std::string &uploadDir, const std::string &path) override;
    void netShutdown() override;

    std::uint64_t bytesSent() const { return bytesSent_; }
    const std::vector<FailedUpload> &failedUploads() const { return failed_; }
    // Files whose content was sent, and files the store held already.
    std::size_t filesSent() const { return filesSent_; }
    std::size_t filesStoredAlready() const { return filesStoredAlready_; }
    // The files the sequence gave to netUploadFile (host paths as it gave them).
    std::size_t filesOffered() const { return offered_.size(); }
    bool wasOffered(const std::string &hostPath) const { return offered_.count(hostPath) != 0; }

private:
    Probe probe(const std::string &nativePath, DavClient &client) const;
    // Sends the file's content into the store unless another upload stored it first; the
    // site's answer or why it was not sent when it failed.
    std::optional<std::string> store(const std::string &nativePath, const ContentKey &key);
    std::optional<std::string> copyToJob(const std::string &uploadDir, const std::string &place,
                                         const ContentKey &key, bool &storeLacksIt);
    void note(const std::string &line) const;
    std::int32_t fail(const std::string &nativePath, const std::string &answer);

    SiteSettings settings_;
    std::unique_ptr<DavClient> client_;
    std::unique_ptr<Lookahead> lookahead_;
    std::string service_; // the upload service's URL, ending in '/'
    Credentials serviceCredentials_;
    std::vector<std::string> expected_; // native
    std::unordered_map<std::string, std::size_t> expectedIndex_;
    std::set<std::string> collections_; // made in this job
    std::vector<FailedUpload> failed_;
    std::set<std::string> offered_;
    std::atomic<std::uint64_t> bytesSent_{0};
    std::size_t filesSent_ = 0;
    std::size_t filesStoredAlready_ = 0;
};

} // namespace zrhost::delivery
