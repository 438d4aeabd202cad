// What a netrc file says about a host: the login it names and whether it holds a password for
// it. The password itself is left to libcurl, which reads the file when it logs in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zrhost::delivery {

struct NetrcEntry {
    std::string login; // empty when the entry names none
    bool hasPassword = false;
};

// The entry for host in a netrc text, as libcurl picks it: the first "machine" entry of that
// host (case of A to Z ignored) whose login is the given one, when one is given; else the
// "default" entry under the same rule. Tokens are separated by blanks and line ends; a token
// may be quoted ("a b", with \" and \\ inside); "macdef" bodies, up to an empty line, are
// skipped.
std::optional<NetrcEntry> netrcEntryFor(std::string_view text, std::string_view host,
                                        const std::optional<std::string> &login = std::nullopt);

// Whether the text names the host in a "machine" entry of its own ("default" does not count).
bool netrcNamesHost(std::string_view text, std::string_view host);

// The netrc file of the user: $HOME/.netrc; nothing when HOME is unset or empty.
std::optional<std::string> userNetrcPath();

// A netrc file as the delivery may use it.
struct NetrcFile {
    std::string path;
    std::optional<std::string> text; // none when there is no such file
    // Why the file is not used, in words for the user, when it is readable by others than its
    // owner or cannot be read; the delivery then stops.
    std::optional<std::string> refusal;
};
NetrcFile readNetrcFile(const std::string &path);

} // namespace zrhost::delivery
