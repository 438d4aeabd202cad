/*
 * Maps host paths to places and URL paths on the site, and reads a multistatus listing back into a
 * job number. On the way out, placeInExport gives a place, from which parentCollections derives
 * the collections to make and urlPath the text that goes into a URL. On the way in, hrefsOf pulls
 * the hrefs out of the listing and nextJobNumber picks the number after the highest. The functions
 * share no state; paths of both directions are split by segmentsOf.
 */
#include "standin/delivery/job_places.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace zrhost::delivery {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The segments of a path, empty ones (doubled or trailing separators) left out.
std::vector<std::string_view> segmentsOf(std::string_view path) {
    // The views point into the text behind path, which must outlive them.
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // i runs one past the last character so that a final segment without a separator is closed
    // too; the size test comes first and keeps path[i] in range. "a//b" gives "a" at i = 1,
    // nothing at 2 and "b" at 4.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (i > start) {
                segments.push_back(path.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return segments;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there and be hex, or the '%' is kept as it stands: "%2f" becomes 2 *
        // 16 + 15 = 47, a '/', while a trailing "%4" stays "%4".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The text of an XML element's content with the five predefined entities replaced.
std::string xmlText(std::string_view text) {
    static constexpr std::pair<std::string_view, char> ENTITIES[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool replaced = false;
        for (const auto &[entity, c] : ENTITIES) {
            // The scan moves on past what it replaced, so "&amp;lt;" ends as the text "&lt;" and
            // not as "<".
            if (text.substr(i).starts_with(entity)) {
                plain += c;
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            plain += text[i];
        }
    }
    return plain;
}

// Whether the tag's name (after any "prefix:") is "href".
bool isHrefTag(std::string_view name) {
    const std::size_t colon = name.find(':');
    const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return local.size() == 4 && std::equal(local.begin(), local.end(), "href", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

} // namespace

std::optional<std::string> placeInExport(std::string_view exportFolder, std::string_view path) {
    const std::vector<std::string_view> folder = segmentsOf(exportFolder);
    const std::vector<std::string_view> file = segmentsOf(path);
    // Whole segments are compared, so "/exp2/a.tga" does not count as under "/exp". A path equal
    // to the folder has no place either.
    if (file.size() <= folder.size() || !std::equal(folder.begin(), folder.end(), file.begin())) {
        return std::nullopt;
    }
    std::string place;
    for (std::size_t i = folder.size(); i < file.size(); ++i) {
        if (file[i] == "." || file[i] == "..") {
            return std::nullopt;
        }
        if (!place.empty()) {
            place += '/';
        }
        place.append(file[i]);
    }
    return place;
}

std::string urlPath(std::string_view place) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : place) {
        // std::isalnum is undefined for a negative char, and the shift below needs a value from 0
        // to 255.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            encoded += c;
        } else {
            encoded += '%';
            // High half first: byte 0xE9 becomes "%E9", and a '%' in a name (0x25) becomes "%25".
            encoded += HEX[byte >> 4];
            encoded += HEX[byte & 0xF];
        }
    }
    return encoded;
}

std::vector<std::string> parentCollections(std::string_view place) {
    std::vector<std::string> collections;
    // Outermost first, because MKCOL fails while the parent is missing. A place without a '/'
    // needs no collection.
    for (std::size_t slash = place.find('/'); slash != std::string_view::npos;
         slash = place.find('/', slash + 1)) {
        collections.emplace_back(place.substr(0, slash + 1));
    }
    return collections;
}

std::vector<std::string> hrefsOf(std::string_view multistatus) {
    std::vector<std::string> hrefs;
    std::size_t at = 0;
    while ((at = multistatus.find('<', at)) != std::string_view::npos) {
        const std::size_t end = multistatus.find('>', at);
        if (end == std::string_view::npos) {
            break;
        }
        const std::string_view tag = multistatus.substr(at + 1, end - at - 1);
        at = end + 1;
        // Closing and self-closed tags have no content to read.
        if (tag.empty() || tag.front() == '/' || tag.back() == '/') {
            continue;
        }
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        if (!isHrefTag(name)) {
            continue;
        }
        const std::size_t close = multistatus.find("</", at);
        if (close == std::string_view::npos) {
            break;
        }
        // Entities go first, since they belong to the XML around the URL: "%26lt;" must end as
        // "&lt;", and the other order would make it "<".
        hrefs.push_back(percentDecoded(xmlText(multistatus.substr(at, close - at))));
        at = close;
    }
    return hrefs;
}

std::optional<std::int32_t> nextJobNumber(const std::vector<std::string> &hrefs) {
    std::int64_t highest = 0;
    for (const std::string &href : hrefs) {
        const std::vector<std::string_view> segments = segmentsOf(href);
        if (segments.empty()) {
            continue;
        }
        const std::string_view last = segments.back();
        // Ten digits are enough for the largest 32-bit number, and the limit keeps std::stoll from
        // overflowing. The listing's own "/jobs/" fails the digit test, so "/jobs/", "/jobs/3/"
        // and "/jobs/12/" give 13.
        if (last.empty() || last.size() > 10 || last.front() == '0' ||
            !std::all_of(last.begin(), last.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
            continue;
        }
        highest = std::max<std::int64_t>(highest, std::stoll(std::string(last)));
    }
    // highest is 64 bits wide, so a ten-digit name above 2147483647 is still compared correctly
    // and the + 1 below cannot overflow.
    if (highest >= std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(highest + 1);
}

} // namespace zrhost::delivery
