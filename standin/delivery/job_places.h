// Where each file goes on the site: its place in the job (the path under the export folder,
// as the export laid it out), written as a URL path, and the job numbers the site has given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zrhost::delivery {

// The file's place under the export folder, segments joined by '/' ("images/demo/sky.tga"),
// from host paths whose separators may be '\' or '/'. Nothing when the file does not lie
// under the folder, or a segment of its place is "." or "..".
std::optional<std::string> placeInExport(std::string_view exportFolder, std::string_view path);

// A place written for a URL: each segment percent-encoded but for unreserved characters, so
// any byte of a name reaches the site as that byte; the '/' between segments kept.
std::string urlPath(std::string_view place);

// The collections a place needs, outermost first: "images/", "images/demo/" for
// "images/demo/sky.tga".
std::vector<std::string> parentCollections(std::string_view place);

// Every href of a WebDAV multistatus answer, percent-decoded, in order; any namespace prefix.
std::vector<std::string> hrefsOf(std::string_view multistatus);

// The number a new job takes: one more than the highest job number among the hrefs (members
// whose last segment is a decimal number without a leading zero), 1 when there is none.
// Nothing when the next number would not fit a session number.
std::optional<std::int32_t> nextJobNumber(const std::vector<std::string> &hrefs);

} // namespace zrhost::delivery
