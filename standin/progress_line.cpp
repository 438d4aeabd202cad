/*
 * Formats a ProgressView into text for a console, without printing or keeping anything. The plain
 * line joins title, counts and caption; the bar line also shows bytes and speed and fits itself to
 * the given width.
 */
#include "standin/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace standin {

namespace {

constexpr int WIDEST_BAR = 30;
constexpr int NARROWEST_BAR = 5;

std::string counts(const ProgressView &view) {
    std::string text = std::to_string(view.done);
    text.push_back('/');
    text.append(std::to_string(view.total));
    return text;
}

std::string bar(const ProgressView &view, int width) {
    // The product is taken in 64 bits so that large counts do not overflow. A done count above the
    // total gives a full bar.
    const int filled = view.total > 0 ? static_cast<int>(std::clamp<std::int64_t>(
                                            std::int64_t{view.done} * width / view.total, 0, width))
                                      : 0;
    std::string text(1, '[');
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(width - filled), '.');
    text.push_back(']');
    return text;
}

} // namespace

std::string byteCount(double bytes) {
    static const char *const UNITS[] = {"kB", "MB", "GB", "TB"};
    // Fractions of a byte are cut off: 999.9 gives "999 B".
    if (bytes < 1000.0) {
        return std::to_string(static_cast<std::uint64_t>(bytes)) + " B";
    }
    std::size_t unit = 0;
    bytes /= 1000.0;
    // 12000000 is divided twice and gives "12.0 MB". The unit bound stops at TB, so larger values
    // just get more digits.
    while (bytes >= 1000.0 && unit + 1 < std::size(UNITS)) {
        bytes /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", bytes, UNITS[unit]);
    return text;
}

std::string plainProgressLine(const ProgressView &view) {
    std::string line = view.title;
    line.append(" [");
    line.append(counts(view));
    line.push_back(']');
    if (!view.caption.empty()) {
        line.push_back(' ');
        line.append(view.caption);
    }
    return line;
}

std::string progressBarLine(const ProgressView &view, int columns) {
    const std::string figures = counts(view) + " files, " + byteCount(double(view.bytes)) + ", " +
                                byteCount(view.bytesPerSecond) + "/s";
    const auto fixedWidth = [&](int barWidth) {
        // The 4 stands for the two brackets and the two spaces around the bar.
        return static_cast<int>(view.title.size() + figures.size()) + barWidth + 4;
    };
    // The last column stays free: a full line would wrap on some terminals.
    const int room = columns - 1;
    int barWidth = WIDEST_BAR;
    // With 80 columns, a 10-character title and 40 characters of figures, the bar shrinks from 30
    // to 25: 10 + 40 + 25 + 4 = 79. The caption is not counted and gets only what remains.
    while (barWidth > NARROWEST_BAR && fixedWidth(barWidth) > room) {
        --barWidth;
    }
    std::string line = view.title + " " + bar(view, barWidth) + " " + figures;
    const int captionRoom = room - static_cast<int>(line.size()) - 1;
    if (captionRoom > 0 && !view.caption.empty()) {
        line.push_back(' ');
        line.append(view.caption.substr(0, static_cast<std::size_t>(captionRoom)));
    }
    // Needed when even the narrowest bar is too wide. Zero columns make room -1, which would turn
    // into a huge size without the max.
    if (line.size() > static_cast<std::size_t>(std::max(room, 0))) {
        line.resize(static_cast<std::size_t>(std::max(room, 0)));
    }
    return line;
}

} // namespace standin
