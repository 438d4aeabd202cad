/*
 * Runs a real lighttpd process on the loopback address for the delivery tests, with its
 * configuration, certificates and logs in a temporary folder. Construction prepares the folders,
 * the user file and the certificates; start() then writes the configuration, spawns the server and
 * polls until it is ready, and stop() ends it and collects its exit. The port, the process id and
 * the failure text tie the steps together: the configuration is rewritten from the current port
 * before a spawn, and a process id of zero or less means there is no server to signal or inspect.
 * The remaining methods read the server's log and its open files from outside the process.
 */
#include "tests/standin/delivery/site_server.h"

#include "tests/support/spawned_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace delivery_test {

namespace {

// Absolute paths, so the search path plays no part in which program runs. The configuration names
// its modules without a folder, so the modules path here serves only the check in missingTools().
constexpr const char *LIGHTTPD = "/usr/sbin/lighttpd";
constexpr const char *LIGHTTPD_MODULES = "/usr/lib/lighttpd";
constexpr const char *OPENSSL = "/usr/bin/openssl";

// Runs a program, its output and errors added to log; its exit status (with started: 0 once it
// runs).
int runProgram(const std::vector<std::string> &arguments, const std::filesystem::path &log,
               pid_t *started = nullptr) {
    // makeCertificates() leaves started null because it needs each exit status before the next
    // step; startOnPort() passes its process id and gets control back while the server runs.
    return testsupport::runSpawned(arguments, {"/dev/null", log, true, true}, started);
}

// A port on the loopback address that nothing listens on now.
int freePort() {
    // Binding to port 0 lets the kernel pick an unused port, and getsockname reads back which one.
    // The socket is closed before returning, so the number is a candidate and not a reservation.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Stays 0 when either call fails, so 0 means that no port was found.
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

bool takesConnections(int port) {
    // A connect that succeeds shows only that something listens on the port; no TLS handshake or
    // request is made. That is why startOnPort() asks for a new entry in the error log as well.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// How often the server's error log says it started: once per start, after it bound its port.
std::size_t startsLogged(const std::filesystem::path &errorLog) {
    // The error log lives as long as the folder and gathers an entry from each successful start,
    // so a caller compares the count before and after a start instead of looking for the text
    // once.
    const std::string log = testsupport::readFile(errorLog);
    std::size_t count = 0;
    for (std::size_t at = log.find("server started"); at != std::string::npos;
         at = log.find("server started", at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

// Static, so a test can ask before it constructs a server, which already runs openssl. The first
// path not found is reported, so a machine lacking several learns of them one at a time.
std::optional<std::string> SiteServer::missingTools() {
    for (const std::string &needed :
         {std::string(LIGHTTPD), std::string(LIGHTTPD_MODULES) + "/mod_webdav.so",
          std::string(LIGHTTPD_MODULES) + "/mod_openssl.so",
          std::string(LIGHTTPD_MODULES) + "/mod_authn_file.so", std::string(OPENSSL)}) {
        if (!std::filesystem::exists(needed)) {
            return needed + " is missing (scripts/setup.sh installs lighttpd, "
                            "lighttpd-mod-webdav, lighttpd-mod-openssl and openssl)";
        }
    }
    return std::nullopt;
}

// A constructor has no result to return, so a failed certificate is kept in failure_, and start()
// then gives up before it spawns anything.
SiteServer::SiteServer(SiteOptions options) : options_(std::move(options)) {
    // This also makes the parent folder root, which the configuration names as the document root.
    std::filesystem::create_directories(serviceRoot());
    std::filesystem::create_directories(folder_.native() / "upload-bodies");
    // Chosen here so that port() and site() have a value before the start. The first start() may
    // move to another port, so clients should take the address after it has succeeded.
    port_ = freePort();
    // The user file holds the password as lighttpd's plain backend reads it; only the owner
    // may read it.
    const std::filesystem::path users = folder_.native() / "users";
    // One line of the form login:password. The first colon ends the login, so the login itself
    // must not contain one.
    folder_.write("users", options_.login + ":" + options_.password + "\n");
    std::filesystem::permissions(users, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_write);
    if (!makeCertificates()) {
        failure_ =
            "openssl made no certificate: see " + (folder_.native() / "openssl.log").string();
    }
}

SiteServer::~SiteServer() { stop(); }

bool SiteServer::makeCertificates() {
    // All three openssl runs add to this one log, and the chain below stops at the first failure,
    // so the end of the log belongs to the step that failed.
    const std::filesystem::path log = folder_.native() / "openssl.log";
    const std::string dir = folder_.native().string();
    // An authority of the test's own, and the server's certificate signed by it for the
    // loopback address and localhost.
    folder_.write("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The order matters: the first run makes the authority's key and certificate, the second the
    // server's key and signing request, and the third signs that request with the authority. The
    // extension file goes to the third run because the names a client checks must be in the signed
    // certificate. The keys are left unencrypted so that neither openssl nor lighttpd stops to ask
    // for a passphrase.
    return runProgram({OPENSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                       "-subj", "/CN=Delivery test authority", "-keyout", dir + "/ca.key", "-out",
                       dir + "/ca.pem"},
                      log) == 0 &&
           runProgram({OPENSSL, "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1",
                       "-keyout", dir + "/server.key", "-out", dir + "/server.csr"},
                      log) == 0 &&
           runProgram({OPENSSL, "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem",
                       "-CAkey", dir + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile",
                       dir + "/server.ext", "-out", dir + "/server.pem"},
                      log) == 0;
}

// Called for each start attempt, because the port stands in the file twice, as the server's own
// and possibly inside the redirect, and a retry changes it.
void SiteServer::writeConfiguration() {
    const std::string dir = folder_.native().string();
    std::string redirect =
        options_.redirectTarget.empty() ? std::string("/dav/") : options_.redirectTarget;
    // The first "{port}" is replaced, 6 being its length: with port 40123, "host:{port}/dav/"
    // becomes "host:40123/dav/". A target without it is used unchanged.
    if (const std::size_t at = redirect.find("{port}"); at != std::string::npos) {
        redirect.replace(at, 6, std::to_string(port_));
    }
    std::ostringstream conf;
    // The URL /dav/ under this document root is the folder serviceRoot() returns. Login and WebDAV
    // apply inside the /dav/ condition alone, so the entry page redirects without asking for a
    // password. The access log format gives the request line followed by the final status, which
    // accessLog() hands on unchanged. The size limit is left out when the option is not set.
    conf << "server.document-root = \"" << dir << "/root\"\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.port = " << port_ << "\n"
         << "server.modules = (\"mod_openssl\", \"mod_auth\", \"mod_authn_file\", "
            "\"mod_webdav\", \"mod_accesslog\", \"mod_redirect\")\n"
         << "server.errorlog = \"" << dir << "/error.log\"\n"
         << "server.upload-dirs = (\"" << dir << "/upload-bodies\")\n"
         << "accesslog.filename = \"" << dir << "/access.log\"\n"
         << "accesslog.format = \"%r %>s\"\n"
         << "ssl.engine = \"enable\"\n"
         << "ssl.pemfile = \"" << dir << "/server.pem\"\n"
         << "ssl.privkey = \"" << dir << "/server.key\"\n"
         << "url.redirect = (\"^/QXTBM_redirect\\.cgi$\" => \"" << redirect << "\")\n"
         << "auth.backend = \"plain\"\n"
         << "auth.backend.plain.userfile = \"" << dir << "/users\"\n"
         << (options_.maxRequestKilobytes ? "server.max-request-size = " +
                                                std::to_string(*options_.maxRequestKilobytes) + "\n"
                                          : std::string())
         << "$HTTP[\"url\"] =~ \"^/dav/\" {\n"
         << "  webdav.activate = \"enable\"\n"
         << "  webdav.is-readonly = \"disable\"\n"
         << "  auth.require = (\"\" => (\"method\" => \"basic\", \"realm\" => \"farm\", "
            "\"require\" => \"valid-user\"))\n"
         << "}\n";
    folder_.write("lighttpd.conf", conf.str());
}

bool SiteServer::start() {
    // Set by the constructor or by an earlier start that failed; either way no further start is
    // tried on this object.
    if (!failure_.empty()) {
        return false;
    }
    // Another test may take the free port before the server binds it: the first start tries
    // other ports; a restart keeps its port, which its clients know.
    for (int attempt = 0; attempt < (started_ ? 1 : 5); ++attempt) {
        // The first attempt uses the port already chosen, and each later one draws a new port.
        if (attempt > 0) {
            port_ = freePort();
        }
        if (startOnPort()) {
            // Never reset, not even by stop(), so later starts get a single attempt on the same
            // port.
            started_ = true;
            return true;
        }
    }
    return false;
}

bool SiteServer::startOnPort() {
    failure_.clear();
    writeConfiguration();
    const std::filesystem::path errorLog = folder_.native() / "error.log";
    // Must be counted before the spawn: a restart finds the entries of earlier runs in the log,
    // and only a higher count belongs to the new process.
    const std::size_t startsBefore = startsLogged(errorLog);
    const std::filesystem::path log = folder_.native() / "lighttpd.out";
    // -D keeps lighttpd in the foreground, so pid_ is the server itself and not a parent that
    // exits at once. Waiting, signalling and reading its /proc entry all depend on that.
    if (runProgram({LIGHTTPD, "-D", "-f", (folder_.native() / "lighttpd.conf").string()}, log,
                   &pid_) != 0) {
        failure_ = "lighttpd could not be started";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG returns 0 while the server runs. Once it returns the id, the process has been
        // collected and the number may be reused, so pid_ is reset to keep stop() from signalling
        // a stranger.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ = "lighttpd ended at its start: " + testsupport::readFile(log) +
                       testsupport::readFile(folder_.native() / "error.log");
            return false;
        }
        // Its own start logged, not another program's listener answering on the port.
        if (startsLogged(errorLog) > startsBefore && takesConnections(port_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Ends the process before the next attempt overwrites pid_, which would leave it running with
    // nothing to stop it.
    stop();
    failure_ = "lighttpd took no connection on port " + std::to_string(port_);
    return false;
}

void SiteServer::stop() {
    // The guard matters beyond saving work: kill() with 0 or -1 addresses a whole group of
    // processes. It also makes a second stop(), such as the destructor's, return at once.
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // Blocks without a time limit until the process is gone, so the port is released when this
    // returns.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string SiteServer::site() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> SiteServer::accessLog() const {
    std::vector<std::string> lines;
    std::istringstream log(testsupport::readFile(folder_.native() / "access.log"));
    for (std::string line; std::getline(log, line);) {
        // HTTP/2's connection preface is no request.
        if (!line.starts_with("PRI ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Looks through the server's open descriptors in /proc, where Linux shows an open file without a
// name as its old path followed by "(deleted)". With two bodies of 4096 and 65536 bytes under way
// the result is 65536.
std::uint64_t SiteServer::largestUploadUnderWay() const {
    if (pid_ <= 0) {
        return 0;
    }
    std::uint64_t largest = 0;
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
    // The server opens and closes files during the walk, so the calls report through error instead
    // of throwing; a folder that cannot be listed gives 0.
    for (std::filesystem::directory_iterator it(fds, error), end; !error && it != end;
         it.increment(error)) {
        const std::string target = std::filesystem::read_symlink(it->path(), error).string();
        // mod_webdav receives a body into an unnamed file of the target's folder.
        if (error || !target.starts_with(serviceRoot().string()) ||
            !target.ends_with("(deleted)")) {
            // The loop condition tests the same variable, so without this a single descriptor
            // closed in between would end the walk early.
            error.clear();
            continue;
        }
        struct stat status {};
        // stat goes through the /proc link to the open file itself; the path the link shows no
        // longer exists.
        if (::stat(it->path().c_str(), &status) == 0) {
            largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(status.st_size));
        }
    }
    return largest;
}

} // namespace delivery_test
