/*
 * Reads a netrc text far enough to tell which login and whether a password it holds for a host.
 * tokensOf splits the text, entriesOf groups the tokens into entries, and the two lookups search
 * those entries anew on each call. readNetrcFile supplies the text and refuses a file that is not
 * private to its owner.
 */
#include "standin/delivery/netrc.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "standin/delivery/site_address.h"

namespace zrhost::delivery {

namespace {

// quoted is kept because a quoted word is a value: "machine" in quotes does not open an entry.
struct Token {
    std::string text;
    bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The tokens of a netrc text, macdef bodies skipped.
std::vector<Token> tokensOf(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        Token token;
        if (text[i] == '"') {
            token.quoted = true;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // A backslash makes the next character literal, so \" does not end the token. A
                // missing closing quote lets the token run to the end of the text.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                }
                token.text += text[i];
            }
            ++i;
        } else {
            for (; i < text.size() && !isBlank(text[i]); ++i) {
                token.text += text[i];
            }
        }
        // Worked out before the move below empties token.text.
        const bool macdef = !token.quoted && token.text == "macdef";
        tokens.push_back(std::move(token));
        if (macdef) {
            // Its name, then the body up to an empty line.
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
            // The search starts at the line end after the name, so a macro with no body ends
            // there. Without an empty line the rest of the text counts as body.
            const std::size_t end = text.find("\n\n", i);
            i = end == std::string_view::npos ? text.size() : end + 2;
        }
    }
    return tokens;
}

struct Entry {
    std::optional<std::string> machine; // none for "default"
    NetrcEntry values;
};

std::vector<Entry> entriesOf(std::string_view text) {
    std::vector<Entry> entries;
    const std::vector<Token> tokens = tokensOf(text);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens[i];
        const bool keyword = !token.quoted;
        // A keyword that is the last token has no value and is passed over.
        const bool hasValue = i + 1 < tokens.size();
        if (keyword && token.text == "machine" && hasValue) {
            // Stepping over the value with ++i keeps it from being read as a keyword, as with a
            // login that is itself "default".
            entries.push_back({tokens[++i].text, {}});
        } else if (keyword && token.text == "default") {
            entries.push_back({std::nullopt, {}});
        } else if (!entries.empty() && keyword && token.text == "login" && hasValue) {
            entries.back().values.login = tokens[++i].text;
        } else if (!entries.empty() && keyword && token.text == "password" && hasValue) {
            // The password is skipped and not copied; its presence is recorded.
            ++i;
            entries.back().values.hasPassword = true;
        } else if (keyword && token.text == "account" && hasValue) {
            ++i;
        }
    }
    return entries;
}

} // namespace

std::optional<NetrcEntry> netrcEntryFor(std::string_view text, std::string_view host,
                                        const std::optional<std::string> &login) {
    const std::vector<Entry> entries = entriesOf(text);
    // An entry without a login fits whichever login is asked for. Asked for "b", a host with
    // entries for "a" and then "b" gives the second.
    const auto fits = [&login](const Entry &entry) {
        return !login || entry.values.login.empty() || entry.values.login == *login;
    };
    for (const Entry &entry : entries) {
        if (entry.machine && sameHost(*entry.machine, host) && fits(entry)) {
            return entry.values;
        }
    }
    // A second pass, so that a "default" entry written above the host's own does not win over it.
    for (const Entry &entry : entries) {
        if (!entry.machine && fits(entry)) {
            return entry.values;
        }
    }
    return std::nullopt;
}

bool netrcNamesHost(std::string_view text, std::string_view host) {
    for (const Entry &entry : entriesOf(text)) {
        if (entry.machine && sameHost(*entry.machine, host)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> userNetrcPath() {
    const char *home = std::getenv("HOME");
    // An empty HOME would otherwise lead to "/.netrc" in the root directory.
    if (home == nullptr || *home == '\0') {
        return std::nullopt;
    }
    return std::string(home) + "/.netrc";
}

// One of three results comes back: the text, a refusal, or neither when the file does not exist.
// Text and refusal are not set together.
NetrcFile readNetrcFile(const std::string &path) {
    NetrcFile file{path, std::nullopt, std::nullopt};
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the regular-file test
    // below then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            file.refusal = path + " cannot be read: " + std::strerror(errno);
        }
        return file;
    }
    // The open descriptor is examined, not the path, so the checks hold for the very file that is
    // read. Mode 0644 leaves 044 under the group and other bits and is refused; 0600 leaves 0.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        file.refusal = path + " is not a regular file";
        return file;
    }
    // As other tools that read a netrc refuse it: a file others can read gives its passwords away.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        file.refusal = path +
                       " is readable or writable by others than its owner; "
                       "make it private (chmod 600 " +
                       path + ")";
        return file;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            file.refusal = path + " cannot be read: " + std::strerror(errno);
            break;
        }
        if (got == 0) {
            // Set at the end of the file and not before, so that a read that fails halfway does
            // not pass as a shorter netrc.
            file.text = std::move(text);
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return file;
}

} // namespace zrhost::delivery
