// The user profile, the small text file in which the exporter keeps the user's choices
// between runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace exporter {

struct ExportJob;

// Lines longer than this are read in pieces, each piece handled as a line of its own.
inline constexpr std::size_t PROFILE_PIECE_LENGTH = 511;

// Fills the job's profile fields and working copies from the file at path; a missing or
// unreadable file leaves the defaults. Returns 1.
std::int32_t loadProfile(std::string_view path, ExportJob &job);

// Copies the non-empty working values back and writes the file. Returns 1 when it was
// written; 0, the file left as it was, when a value cannot be stored so that it loads back as
// it is (see profile_values.h), when the file could not be opened or a write failed. failure,
// when given, then tells where and why (a value that cannot be stored: a write refused with
// EINVAL).
std::int32_t saveProfile(std::string_view path, ExportJob &job,
                         platform::WriteFailure *failure = nullptr);

} // namespace exporter
