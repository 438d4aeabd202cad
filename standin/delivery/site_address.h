// The render site's address as the user gives it (HOST or HOST:PORT) and the hosts it leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zrhost::delivery {

// Why the text is no HOST[:PORT] (a name, an IPv4 address or an [IPv6] address, then an
// optional port from 1 to 65535), or nothing when it is one. Anything else could make the site
// URL name another host, path or user.
std::optional<std::string> siteAddressProblem(std::string_view site);

// The host of HOST[:PORT], without its port and without the brackets of an IPv6 address: the
// name a netrc entry and a URL's host are compared with.
std::string hostOfSite(std::string_view site);

// Host names are the same ignoring the case of A to Z.
bool sameHost(std::string_view a, std::string_view b);

// The parts of an absolute URL the delivery checks: its scheme, its host (as hostOfSite gives
// it) and whether it carries a user or password. Nothing when it is no absolute URL.
struct UrlParts {
    std::string scheme;
    std::string host;
    bool hasUserInfo = false;
};
std::optional<UrlParts> urlParts(const std::string &url);

} // namespace zrhost::delivery
