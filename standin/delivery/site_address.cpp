/*
 * Checks the site address a user typed and takes hosts out of addresses and URLs so that they can
 * be compared. siteAddressProblem comes first, as hostOfSite splits the text without checking it.
 * hostOfSite and urlParts both give an IPv6 host without brackets, which lets sameHost compare the
 * two.
 */
#include "standin/delivery/site_address.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

namespace zrhost::delivery {

namespace {

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

bool isIpv6Character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
}

std::optional<std::string> portProblem(std::string_view port) {
    // At most five digits reach std::stoi, so it neither throws nor overflows: 99999 is parsed and
    // then refused by the range, as is 0.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return "the port must be a number from 1 to 65535";
    }
    const int number = std::stoi(std::string(port));
    if (number < 1 || number > 65535) {
        return "the port must be a number from 1 to 65535";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> siteAddressProblem(std::string_view site) {
    std::string_view host = site;
    // Kept apart from an empty port: "host" has none and passes, "host:" has an empty one and is
    // refused.
    std::optional<std::string_view> port;
    if (site.starts_with('[')) {
        const std::size_t close = site.find(']');
        if (close == std::string_view::npos || close == 1) {
            return "an IPv6 address must be written in brackets, as [::1]";
        }
        // For "[::1]:8443" close is 4, the address is the 3 characters "::1" and the rest is
        // ":8443".
        const std::string_view address = site.substr(1, close - 1);
        if (!std::all_of(address.begin(), address.end(), isIpv6Character)) {
            return "an IPv6 address holds only hex digits, ':' and '.'";
        }
        const std::string_view rest = site.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return "only a port may follow the host, after ':'";
            }
            port = rest.substr(1);
        }
    } else {
        // The first colon splits, so an IPv6 address without brackets fails: "fe80::1" becomes
        // host "fe80" with port ":1", which is no number.
        const std::size_t colon = site.find(':');
        if (colon != std::string_view::npos) {
            host = site.substr(0, colon);
            port = site.substr(colon + 1);
        }
        if (host.empty()) {
            return "no host given";
        }
        if (!std::all_of(host.begin(), host.end(), isNameCharacter) || host.front() == '-' ||
            host.front() == '.') {
            return "a host name holds only letters, digits, '-' and '.'";
        }
    }
    if (port) {
        return portProblem(*port);
    }
    return std::nullopt;
}

std::string hostOfSite(std::string_view site) {
    if (site.starts_with('[')) {
        // Relies on a ']' being there, as siteAddressProblem requires.
        return std::string(site.substr(1, site.find(']') - 1));
    }
    return std::string(site.substr(0, site.find(':')));
}

bool sameHost(std::string_view a, std::string_view b) {
    // Given both ends, std::equal compares lengths too, so a host and its subdomain differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

std::optional<UrlParts> urlParts(const std::string &url) {
    const std::unique_ptr<CURLU, void (*)(CURLU *)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const auto part = [&parsed](CURLUPart which) -> std::optional<std::string> {
        char *text = nullptr;
        if (curl_url_get(parsed.get(), which, &text, 0) != CURLUE_OK || text == nullptr) {
            return std::nullopt;
        }
        // libcurl allocated the text, so it is copied and then released with curl_free.
        std::string copy(text);
        curl_free(text);
        return copy;
    };
    UrlParts parts;
    parts.scheme = part(CURLUPART_SCHEME).value_or("");
    std::string host = part(CURLUPART_HOST).value_or("");
    // libcurl leaves the brackets on an IPv6 host.
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    parts.host = host;
    parts.hasUserInfo = part(CURLUPART_USER).has_value() || part(CURLUPART_PASSWORD).has_value();
    return parts;
}

} // namespace zrhost::delivery
