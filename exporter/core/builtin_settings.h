// The exporter's built-in values, kept together: what the user profile falls back to when it
// names none, and the delivery site's entry page.
#pragma once

#include <cstdint>
#include <string_view>

namespace exporter {

inline constexpr std::string_view DEFAULT_LOGIN = "no_login";
inline constexpr std::string_view DEFAULT_PASSWORD = "blank_creds";
// A host under a domain reserved for documentation: no real site is ever reached by default.
inline constexpr std::string_view DEFAULT_SITE_HOST = "render.example.com";
inline constexpr std::int32_t DEFAULT_PORT = 21;
inline constexpr std::string_view SITE_ENTRY_PAGE = "QXTBM_redirect.cgi";

} // namespace exporter
