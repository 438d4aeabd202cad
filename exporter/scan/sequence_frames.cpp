/*
 * Splits a frame's path, cuts the frame number from the end of the bare name, and joins the parts
 * again with drive, directory and extension unchanged.
 */
#include "exporter/scan/sequence_frames.h"

#include "platform/platform.h"

namespace exporter {

namespace {

constexpr std::size_t MIN_FRAME_DIGITS = 3;

std::string frameNumberText(std::int32_t frame) {
    // Widened before negating, because the lowest 32-bit value has no positive 32-bit counterpart.
    const std::int64_t magnitude = frame < 0 ? -static_cast<std::int64_t>(frame) : frame;
    std::string digits = std::to_string(magnitude);
    if (digits.size() < MIN_FRAME_DIGITS) {
        digits.insert(0, MIN_FRAME_DIGITS - digits.size(), '0');
    }
    // The sign goes on after padding, so -5 gives "-005".
    return frame < 0 ? "-" + digits : digits;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string sequenceReferenceOf(std::string_view framePath, std::int32_t frame) {
    const platform::PathParts parts = platform::splitPath(framePath);
    std::string name = parts.name;
    const std::string number = frameNumberText(frame);
    if (name.ends_with(number)) {
        name.erase(name.size() - number.size());
    } else {
        // Reached by "clouds12" at frame 12, which lacks the padded "012". A name of digits alone
        // ends up empty, hence the check before back().
        while (!name.empty() && isDigit(name.back())) {
            name.pop_back();
        }
    }
    return parts.drive + parts.directory + name + parts.extension;
}

} // namespace exporter
