/*
 * Sends HTTPS requests through one libcurl handle that is reused from request to request. Each
 * request follows the same path: the handle is reset and given the common options, the request
 * adds its own, and the transfer then fills in the Answer. That order is fixed, because the reset
 * wipes whatever was set before it. The callbacks write to the Answer and the upload body by
 * address, so both must live until the transfer ends. Headers, URL and error text are kept per
 * client, so two requests on one client must not overlap.
 */
#include "standin/delivery/dav_client.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <unistd.h>

namespace zrhost::delivery {

namespace {

// A site that stops answering in the middle of a request ends it, rather than the delivery.
constexpr long CONNECT_TIMEOUT_SECONDS = 30;
// Together with the limit of 1 byte per second set in prepare, this ends a transfer that has stood
// still for 60 seconds. There is no limit on the total time, so a large upload may take as long as
// it needs while it keeps moving.
constexpr long LOW_SPEED_SECONDS = 60;

// libcurl may deliver a body in several pieces, hence the append. Returning anything but the full
// count would make it abort the transfer.
std::size_t keepBody(char *data, std::size_t size, std::size_t count, void *answer) {
    static_cast<Answer *>(answer)->body.append(data, size * count);
    return size * count;
}

// Needed because libcurl writes a body to stdout when no callback is set, which would mix it into
// the command's results.
std::size_t dropBody(char *, std::size_t size, std::size_t count, void *) { return size * count; }

// The status line of the last answer ("HTTP/1.1 404 Not Found" read as "404 Not Found").
std::size_t readHeader(char *data, std::size_t size, std::size_t count, void *answer) {
    const std::string line(data, size * count);
    // One request can bring several status lines, such as "100 Continue" before the final one;
    // each replaces the last.
    if (line.starts_with("HTTP/")) {
        // A line without a space gives an empty text, and Answer::text then falls back to the
        // number.
        std::string status =
            line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 1);
        while (!status.empty() && (status.back() == '\r' || status.back() == '\n')) {
            status.pop_back();
        }
        static_cast<Answer *>(answer)->statusLine = status;
    }
    return size * count;
}

std::size_t readBody(char *buffer, std::size_t size, std::size_t count, void *source) {
    auto &body = *static_cast<UploadBody *>(source);
    // Never more than the announced size is sent: with size 10 and 8 bytes read, at most 2 are
    // asked for, even if the file has grown since.
    const std::uint64_t left = body.size - body.read;
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(size * count, left));
    // Returning 0 tells libcurl the upload is complete. This has to be tested before the read,
    // where a result of 0 means the file ended too early.
    if (wanted == 0) {
        return 0;
    }
    ssize_t got = 0;
    do {
        got = ::read(body.fd, buffer, wanted);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        // A file that ends early or fails to read must not look like a complete upload.
        body.failed = true;
        return CURL_READFUNC_ABORT;
    }
    // The hash covers exactly the bytes handed to libcurl, so its digest describes what was
    // uploaded and not an earlier reading of the file.
    body.hash->add(buffer, static_cast<std::size_t>(got));
    body.read += static_cast<std::uint64_t>(got);
    if (body.bytesSent != nullptr) {
        *body.bytesSent += static_cast<std::uint64_t>(got);
    }
    return static_cast<std::size_t>(got);
}

} // namespace

// libcurl does not copy the header list, and it writes to the error buffer during a transfer, so
// both live here beside the handle that uses them.
struct DavClient::Handle {
    CURL *curl = curl_easy_init();
    curl_slist *headers = nullptr;
    std::string url; // kept while the request runs
    char error[CURL_ERROR_SIZE] = {};
    ~Handle() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
};

// libcurl's global setup should be done once, before other threads use it; call_once keeps
// repeated or simultaneous calls from running it again.
void startNetwork() {
    static std::once_flag started;
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Answer::text() const {
    if (!answered()) {
        return failure;
    }
    return statusLine.empty() ? std::to_string(status) : statusLine;
}

DavClient::DavClient(ConnectionSettings settings)
    : settings_(std::move(settings)), handle_(std::make_unique<Handle>()) {}

DavClient::~DavClient() = default;

namespace {

// The URL with the login as its user: libcurl then takes that login's password from the netrc
// (a login given as CURLOPT_USERNAME makes it skip the netrc altogether).
std::string withUser(const std::string &url, const std::string &login) {
    const std::unique_ptr<CURLU, void (*)(CURLU *)> parsed(curl_url(), curl_url_cleanup);
    char *joined = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_set(parsed.get(), CURLUPART_USER, login.c_str(), CURLU_URLENCODE) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_URL, &joined, 0) != CURLUE_OK) {
        return url;
    }
    std::string result(joined);
    // The string was allocated by libcurl, so it is copied first and then released with curl_free.
    curl_free(joined);
    return result;
}

} // namespace

// Without credentials the request carries no login. The answer is passed in because the header
// callback fills its status line during the transfer.
void DavClient::prepare(const std::string &url, const Credentials *credentials, Answer &answer) {
    CURL *curl = handle_->curl;
    // A reset keeps the connection open for the next request.
    curl_easy_reset(curl);
    // Freed only after the reset, when the handle no longer refers to the list.
    curl_slist_free_all(handle_->headers);
    handle_->headers = nullptr;
    // Emptied so that perform cannot take an earlier request's message for this one's.
    handle_->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Any other scheme fails inside libcurl, so a login is not sent over an unencrypted
    // connection.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed but reported in the answer's redirectUrl, which leaves the next
    // step to the caller.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings_.caCertificate) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caCertificate->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, CONNECT_TIMEOUT_SECONDS);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, LOW_SPEED_SECONDS);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->error);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
    // Bodies are dropped by default; request replaces this afterwards when the caller wants the
    // text.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropBody);
    if (credentials != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        // A given password takes precedence: the netrc file is used only when there is none.
        if (credentials->password) {
            if (credentials->login) {
                curl_easy_setopt(curl, CURLOPT_USERNAME, credentials->login->c_str());
            }
            curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials->password->c_str());
        } else if (credentials->netrcPath) {
            if (credentials->login) {
                handle_->url = withUser(url, *credentials->login);
                curl_easy_setopt(curl, CURLOPT_URL, handle_->url.c_str());
            }
            curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_REQUIRED));
            curl_easy_setopt(curl, CURLOPT_NETRC_FILE, credentials->netrcPath->c_str());
        }
    }
}

Answer DavClient::perform(Answer &answer) {
    CURL *curl = handle_->curl;
    // The list is handed over only now, when the request has added all its headers.
    if (handle_->headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers);
    }
    const CURLcode code = curl_easy_perform(curl);
    answer.status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    if (code != CURLE_OK) {
        // A site that refuses a body answers before it is sent whole and may close the
        // connection under it: its answer, when it came, is what the user is told.
        if (code == CURLE_SEND_ERROR && answer.status >= 400) {
            return answer;
        }
        // The connection can break after a status such as 200 has arrived; clearing it keeps a
        // broken transfer from looking like a success.
        answer.status = 0;
        // The error buffer holds the more specific message but may be empty, in which case the
        // general text for the code is used.
        answer.failure = handle_->error[0] != '\0' ? handle_->error : curl_easy_strerror(code);
        return answer;
    }
    char *redirect = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK &&
        redirect != nullptr) {
        answer.redirectUrl = redirect;
    }
    return answer;
}

// A plain GET without a login, whose body is dropped; what it yields is the status and the
// redirect target.
Answer DavClient::locate(const std::string &url) {
    Answer answer;
    prepare(url, nullptr, answer);
    return perform(answer);
}

Answer DavClient::request(const std::string &method, const std::string &url,
                          const Credentials &credentials, const std::vector<std::string> &headers,
                          bool keepBodyText) {
    Answer answer;
    prepare(url, &credentials, answer);
    CURL *curl = handle_->curl;
    // HEAD needs its own option: sent as a custom method, libcurl would wait for the body that the
    // headers announce and that never comes.
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    for (const std::string &header : headers) {
        handle_->headers = curl_slist_append(handle_->headers, header.c_str());
    }
    if (keepBodyText) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    }
    return perform(answer);
}

// The caller opens and closes the file, which is read from its current position. Afterwards the
// body shows how much was read, and whether reading failed.
Answer DavClient::put(const std::string &url, const Credentials &credentials, UploadBody &body) {
    Answer answer;
    prepare(url, &credentials, answer);
    CURL *curl = handle_->curl;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &body);
    // The size is announced before the body is sent, which is why readBody aborts when the file
    // turns out shorter.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size));
    // The site may refuse the body on its headers alone (too large, no room): it then says so
    // before any of it is sent.
    handle_->headers = curl_slist_append(handle_->headers, "Expect: 100-continue");
    return perform(answer);
}

} // namespace zrhost::delivery
