/*
 * Delivers exported files to a WebDAV site that keeps content once in a store and copies it into
 * numbered jobs. The calls build on each other: netStartup makes the connection, netLocateSite
 * finds the upload service, netLogin claims a job, netUploadFile sends the files and netShutdown
 * ends it. netLogin sets service_ and serviceCredentials_, which the later requests and the
 * lookahead's threads read. An upload looks its content up by hash, sends it if the store lacks
 * it, and has the site copy it into the job. netLogin returns the job number, or 0 for failure;
 * the other steps return 0 for success.
 */
#include "standin/delivery/store_transport.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exporter/core/builtin_settings.h"
#include "platform/platform.h"
#include "standin/delivery/job_places.h"
#include "standin/delivery/netrc.h"
#include "standin/delivery/site_address.h"

namespace zrhost::delivery {

namespace {

// Tries at the next job number when another delivery took the one the listing gave.
constexpr int JOB_NUMBER_TRIES = 100;

bool isSuccess(const Answer &answer) { return answer.status >= 200 && answer.status < 300; }

// A name under incoming/ that no other upload of the same content takes.
std::string incomingName(const ContentKey &key) {
    std::random_device random;
    std::uniform_int_distribution<std::uint64_t> any;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string suffix;
    // 64 random bits are written as 16 hex digits, the lowest four bits first.
    for (std::uint64_t bits = any(random), i = 0; i < 16; ++i, bits >>= 4) {
        suffix += HEX[bits & 0xF];
    }
    return "incoming/" + key.storeName() + "." + suffix;
}

// A collection the service needs: made when missing (201), there already (405).
bool collectionReady(const Answer &answer) { return answer.status == 201 || answer.status == 405; }

} // namespace

StoreTransport::StoreTransport(SiteSettings settings) : settings_(std::move(settings)) {}

StoreTransport::~StoreTransport() = default;

// To be called before the first upload, which builds the lookahead from this list. The paths
// should stand in upload order, since taking one drops the probes before it.
void StoreTransport::expectUploads(std::vector<std::string> hostPaths) {
    expected_.clear();
    expectedIndex_.clear();
    for (const std::string &path : hostPaths) {
        // The size before the push is the file's index in expected_. A path listed twice keeps its
        // first index: a, b, a gives a = 0 and b = 1 with three files expected.
        expectedIndex_.emplace(path, expected_.size());
        expected_.push_back(platform::toNativePath(path));
    }
}

void StoreTransport::note(const std::string &line) const {
    if (settings_.notes != nullptr) {
        *settings_.notes << settings_.notePrefix << line << '\n';
    }
}

std::int32_t StoreTransport::netStartup() {
    // libcurl must be started before a client uses it and before the lookahead starts its threads.
    startNetwork();
    client_ = std::make_unique<DavClient>(settings_.connection);
    return 0;
}

std::int32_t StoreTransport::netLocateSite(const std::string &url, std::string &siteReply) {
    if (!client_) {
        return 1;
    }
    const Answer answer = client_->locate(url);
    if (!answer.answered()) {
        note(url + ": " + answer.failure);
        return 1;
    }
    // Only a redirect with a target names the upload service; a page answered with 200 does not.
    if (answer.status < 300 || answer.status >= 400 || answer.redirectUrl.empty()) {
        note(url + " answered " + answer.text() + ", not a redirect to its upload service");
        return 1;
    }
    const std::string &target = answer.redirectUrl;
    const std::optional<UrlParts> parts = urlParts(target);
    const std::string siteHost = hostOfSite(settings_.site);
    if (!parts || parts->scheme != "https" || parts->hasUserInfo) {
        note("the site's upload service " + target +
             " is no https address without credentials in it: not used");
        return 1;
    }
    // Credentials go to the site's own host, or to a host the user gave credentials of its own.
    if (!sameHost(parts->host, siteHost) &&
        !(settings_.netrcText && netrcNamesHost(*settings_.netrcText, parts->host))) {
        note("the site's upload service is on " + parts->host + ", not on " + siteHost +
             ", and the netrc has no entry for that host: no credentials are sent there");
        return 1;
    }
    siteReply = target.ends_with('/') ? target : target + "/";
    return 0;
}

// The unnamed password argument is not used; a password comes from the settings or from the netrc.
// Since job numbers start at 1, a result of 0 is free to mean failure.
std::int32_t StoreTransport::netLogin(const std::string &login, const std::string &,
                                      const std::string &siteReply, std::int32_t,
                                      std::string &uploadDir) {
    if (!client_ || siteReply.empty()) {
        return 0;
    }
    service_ = siteReply;
    const std::optional<UrlParts> parts = urlParts(service_);
    if (parts && sameHost(parts->host, hostOfSite(settings_.site))) {
        // The built-in login stands for no login at all: it is never sent.
        if (login.empty() || login == exporter::DEFAULT_LOGIN) {
            note("no login for " + hostOfSite(settings_.site));
            return 0;
        }
        serviceCredentials_ = settings_.credentials;
        serviceCredentials_.login = login;
    } else {
        // Another host's credentials are its netrc entry's alone.
        serviceCredentials_ =
            Credentials{std::nullopt, std::nullopt, settings_.credentials.netrcPath};
    }
    // Notes the reason and gives back 0, so that a caller can end the login with one return.
    const auto refused = [this](const std::string &what, const Answer &answer) {
        if (answer.status == 401 || answer.status == 403) {
            note("the site did not accept the login at " + service_ + ": " + answer.text());
        } else {
            note(what + ": " + answer.text());
        }
        return 0;
    };
    // Made before any file is sent, because uploads go to incoming/ and are then moved to store/.
    for (const char *collection : {"store/", "incoming/"}) {
        const Answer made = client_->request("MKCOL", service_ + collection, serviceCredentials_);
        if (!collectionReady(made)) {
            return refused("the upload service " + service_ + collection, made);
        }
    }
    const std::string jobs = service_ + "jobs/";
    // Depth 1 asks for jobs/ and its direct members. The last argument keeps the body, which
    // hrefsOf reads below.
    Answer listing = client_->request("PROPFIND", jobs, serviceCredentials_,
                                      {"Depth: 1", "Content-Type: application/xml"}, true);
    std::vector<std::string> hrefs;
    // No jobs/ yet: it is made, hrefs stays empty and the first number tried is 1.
    if (listing.status == 404) {
        const Answer made = client_->request("MKCOL", jobs, serviceCredentials_);
        if (!collectionReady(made)) {
            return refused(jobs, made);
        }
    } else if (listing.status == 207) {
        hrefs = hrefsOf(listing.body);
    } else {
        return refused(jobs, listing);
    }
    std::optional<std::int32_t> number = nextJobNumber(hrefs);
    for (int tries = 0; number && tries < JOB_NUMBER_TRIES; ++tries) {
        const std::string job = jobs + std::to_string(*number) + "/";
        const Answer made = client_->request("MKCOL", job, serviceCredentials_);
        // Making the collection is what claims the number, so 201 alone counts here. When two
        // deliveries both try 8, one gets 201 and the other 405, and that one goes on to 9.
        if (made.status == 201) {
            uploadDir = job;
            // The names in collections_ are relative to the job; kept from an earlier job, they
            // would make copyToJob skip collections the new one lacks.
            collections_.clear();
            return *number;
        }
        if (made.status != 405) {
            return refused(job, made);
        }
        // Another delivery took that number since the listing.
        number = *number < INT32_MAX ? std::optional(*number + 1) : std::nullopt;
    }
    note("no new job number could be had under " + jobs);
    return 0;
}

// Runs on the lookahead's threads as well as the caller's, so it takes the connection to use and
// changes no member. service_ and serviceCredentials_ must stay as they are while workers run.
Probe StoreTransport::probe(const std::string &nativePath, DavClient &client) const {
    Probe probe{hashFile(nativePath), std::nullopt};
    // An unreadable file has no key to look up, so lookup stays empty.
    if (const auto *hashed = std::get_if<HashedFile>(&probe.hashed)) {
        probe.lookup = client.request("HEAD", service_ + "store/" + hashed->key.storeName(),
                                      serviceCredentials_);
    }
    return probe;
}

std::int32_t StoreTransport::fail(const std::string &nativePath, const std::string &answer) {
    failed_.push_back({nativePath, answer});
    return 1;
}

// Gives nothing when the store holds the content afterwards, and otherwise the reason why not. The
// file goes to a name under incoming/ first and is moved once it is verified, so a broken upload
// does not appear under a store name.
std::optional<std::string> StoreTransport::store(const std::string &nativePath,
                                                 const ContentKey &key) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps a FIFO
    // from blocking the open.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    const std::string incoming = service_ + incomingName(key);
    Sha256 sent;
    UploadBody body{fd, key.size, &sent, 0, false, &bytesSent_};
    const Answer put = client_->put(incoming, serviceCredentials_, body);
    ::close(fd);
    const auto discard = [&] { client_->request("DELETE", incoming, serviceCredentials_); };
    if (!isSuccess(put)) {
        // With no answer there is no DELETE either.
        if (put.answered()) {
            discard();
        }
        // A failed read of the file also ends the request, so it is named as the cause ahead of
        // what the request reports.
        return body.failed ? "it could not be read whole while it was sent" : put.text();
    }
    // What was sent must be what was hashed, or the store would hold it under a wrong name.
    if (body.failed || body.read != key.size || sent.hexDigest() != key.sha256) {
        discard();
        return std::string("it changed while it was sent");
    }
    // "Overwrite: F" makes the site answer 412 instead of replacing content that is already
    // stored.
    const Answer moved =
        client_->request("MOVE", incoming, serviceCredentials_,
                         {"Destination: " + service_ + "store/" + key.storeName(), "Overwrite: F"});
    if (moved.status == 412) {
        // Another upload stored the same content first.
        discard();
        // Counts as success, as the content is there, but not as a file sent.
        return std::nullopt;
    }
    if (!isSuccess(moved)) {
        if (moved.answered()) {
            discard();
        }
        return moved.text();
    }
    ++filesSent_;
    return std::nullopt;
}

// The site copies from its own store, so the content does not travel again. storeLacksIt tells the
// caller that sending it anew may help.
std::optional<std::string> StoreTransport::copyToJob(const std::string &uploadDir,
                                                     const std::string &place,
                                                     const ContentKey &key, bool &storeLacksIt) {
    storeLacksIt = false;
    for (const std::string &collection : parentCollections(place)) {
        // Files of one folder share their collections, so "images/" is asked for once per job.
        if (collections_.count(collection) != 0) {
            continue;
        }
        const Answer made =
            client_->request("MKCOL", uploadDir + urlPath(collection), serviceCredentials_);
        if (!collectionReady(made)) {
            return made.text();
        }
        // Remembered after the site confirmed it; a failed MKCOL is tried again with the next
        // file.
        collections_.insert(collection);
    }
    // With "Overwrite: F" a place already filled in the job is reported as a problem and not
    // replaced.
    const Answer copied =
        client_->request("COPY", service_ + "store/" + key.storeName(), serviceCredentials_,
                         {"Destination: " + uploadDir + urlPath(place), "Overwrite: F"});
    // The parents exist by now, so a 404 is taken to mean that the source in the store is gone.
    if (copied.status == 404) {
        storeLacksIt = true;
    }
    return isSuccess(copied) ? std::nullopt : std::optional(copied.text());
}

std::int32_t StoreTransport::netUploadFile(const std::string &uploadDir, const std::string &path) {
    offered_.insert(path);
    const std::string nativePath = platform::toNativePath(path);
    // uploadDir must lie under the service that netLogin accepted, since serviceCredentials_ are
    // sent with each request.
    if (!client_ || service_.empty() || !uploadDir.starts_with(service_)) {
        return fail(nativePath, "no job on the site to upload to");
    }
    const std::optional<std::string> place = placeInExport(settings_.exportFolder, path);
    if (!place) {
        return fail(nativePath, "it lies outside the export folder");
    }
    // The files still to come are probed ahead from the first upload on, when the sequence
    // has written everything it uploads.
    if (!lookahead_ && !expected_.empty()) {
        lookahead_ = std::make_unique<Lookahead>(
            expected_, std::min(LOOKAHEAD_CONNECTIONS, expected_.size()), settings_.connection,
            [this](const std::string &file, DavClient &client) { return probe(file, client); });
    }
    std::optional<Probe> probed;
    if (const auto found = expectedIndex_.find(path); lookahead_ && found != expectedIndex_.end()) {
        probed = lookahead_->take(found->second);
    }
    // A probe made before the file last changed is of other bytes.
    const auto state = fileStateOf(nativePath);
    const auto *hashed = probed ? std::get_if<HashedFile>(&probed->hashed) : nullptr;
    // The file is probed again here, on the main connection, when there is no probe, it could not
    // be read, its state differs from the present one, or the lookup got no answer. !hashed is
    // tested first because probed may be empty.
    if (!hashed || !std::holds_alternative<FileState>(state) ||
        hashed->state != std::get<FileState>(state) || !probed->lookup ||
        !probed->lookup->answered()) {
        probed = probe(nativePath, *client_);
        hashed = std::get_if<HashedFile>(&probed->hashed);
    }
    if (hashed == nullptr) {
        return fail(nativePath, std::get<std::string>(probed->hashed));
    }
    const ContentKey key = hashed->key;
    // Present whenever hashed is, because probe() fills it for each file it could hash. A lookup
    // still unanswered has status 0 and fails below.
    const Answer &lookup = *probed->lookup;
    if (lookup.status != 200 && lookup.status != 404) {
        return fail(nativePath, lookup.text());
    }
    bool stored = lookup.status == 200;
    // The second round serves one case: the lookup said 200 but the COPY finds the content gone.
    // stored then turns false, the count is taken back, and the next round sends the file and
    // copies it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!stored) {
            if (const auto problem = store(nativePath, key)) {
                return fail(nativePath, *problem);
            }
        } else if (attempt == 0) {
            ++filesStoredAlready_;
        }
        bool storeLacksIt = false;
        const auto problem = copyToJob(uploadDir, *place, key, storeLacksIt);
        if (!problem) {
            return 0;
        }
        // The store lost the content since it was looked up: sent again, once.
        if (!storeLacksIt || !stored) {
            return fail(nativePath, *problem);
        }
        stored = false;
        --filesStoredAlready_;
    }
    return fail(nativePath, "the store does not keep it");
}

void StoreTransport::netShutdown() {
    // Goes first: its destructor waits for the workers, whose probes read this object's members.
    lookahead_.reset();
    client_.reset();
}

} // namespace zrhost::delivery
