#include "standin/cli/console/progress_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace standin {

namespace {

constexpr int WIDEST_BAR = 30;
constexpr int NARROWEST_BAR = 5;
// A title cut shorter than this says nothing, so it is left out instead.
constexpr int SHORTEST_TITLE = 5;

std::string counts(const ProgressView &view, bool compact) {
    std::string text = compact ? compactCount(view.filesDone) : std::to_string(view.filesDone);
    text.push_back('/');
    text.append(compact ? compactCount(view.filesTotal) : std::to_string(view.filesTotal));
    return text;
}

// The figures from the widest form to the narrowest; each keeps every number and unit whole.
// A monitor that writes nothing shows no bytes or rate; one that also counts no files, none.
std::array<std::string, 3> figureForms(const ProgressView &view) {
    const bool files = view.filesTotal > 0;
    if (!view.writes) {
        if (!files) {
            return {};
        }
        return {counts(view, false) + " files", counts(view, true) + " files", counts(view, true)};
    }
    const std::string wide =
        byteCount(double(view.bytes)) + ", " + byteCount(view.bytesPerSecond) + "/s";
    const std::string compact =
        compactByteCount(double(view.bytes)) + " " + compactByteCount(view.bytesPerSecond) + "/s";
    if (!files) {
        return {wide, compact, compact};
    }
    return {counts(view, false) + " files, " + wide, counts(view, true) + " files " + compact,
            counts(view, true) + " " + compact};
}

bool hasLetterOrDigit(std::string_view word) {
    return std::ranges::any_of(word, [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The leading words of text that fit in width: cut between two words, never inside one, and
// without a last word of no letter or digit (the "-" of "List - Processing"). Empty when not
// even the first word fits.
std::string_view wordsFitting(std::string_view text, int width) {
    if (width <= 0) {
        return {};
    }
    if (text.size() <= static_cast<std::size_t>(width)) {
        return text;
    }
    // A blank at or before width ends a beginning that fits.
    std::size_t end = text.rfind(' ', static_cast<std::size_t>(width));
    while (end != std::string_view::npos) {
        const std::string_view kept = text.substr(0, text.find_last_not_of(' ', end) + 1);
        const std::size_t blank = kept.rfind(' ');
        const std::string_view lastWord =
            blank == std::string_view::npos ? kept : kept.substr(blank + 1);
        if (!kept.empty() && hasLetterOrDigit(lastWord)) {
            return kept;
        }
        end = blank;
    }
    return {};
}

// The pieces of a line, each after one blank but the first; an empty piece takes no room.
class Line {
public:
    void add(std::string_view piece) {
        if (piece.empty()) {
            return;
        }
        if (!text_.empty()) {
            text_.push_back(' ');
        }
        text_.append(piece);
    }
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

std::string bar(const ProgressView &view, int width) {
    const int filled = view.total > 0 ? static_cast<int>(std::clamp<std::int64_t>(
                                            std::int64_t{view.done} * width / view.total, 0, width))
                                      : 0;
    std::string text(1, '[');
    text.append(static_cast<std::size_t>(filled), '#');
    text.append(static_cast<std::size_t>(width - filled), '.');
    text.push_back(']');
    return text;
}

// "12.3 MB" or "12.3M": the bytes in the largest of units (each 1000 times the one before)
// that leaves at least 1, in tenths cut rather than rounded, so that 999,960 bytes stay
// "999.9k" and a figure never grows past its width. Below 1000: whole bytes.
std::string scaledBytes(double value, const char *const *units, std::size_t unitCount,
                        const char *byteUnit) {
    // Clamped below 2^64, where the conversion would be undefined.
    const auto bytes = static_cast<std::uint64_t>(std::clamp(value, 0.0, 1.8e19));
    if (bytes < 1000) {
        return std::to_string(bytes) + byteUnit;
    }
    std::size_t unit = 0;
    std::uint64_t tenthDivisor = 100; // one tenth of the unit, in bytes
    while (unit + 1 < unitCount && bytes / tenthDivisor >= 10'000) {
        tenthDivisor *= 1000;
        ++unit;
    }
    const std::uint64_t tenths = bytes / tenthDivisor;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + units[unit];
}

// A tab, carriage return or escape in a file name would move the cursor: the line would
// wrap or leave pieces of the last one behind. Each control character shows as '?'.
std::string printable(std::string text) {
    std::ranges::replace_if(
        text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return text;
}

} // namespace

std::string byteCount(double bytes) {
    static const char *const UNITS[] = {" kB", " MB", " GB", " TB"};
    return scaledBytes(bytes, UNITS, std::size(UNITS), " B");
}

std::string compactByteCount(double bytes) {
    static const char *const UNITS[] = {"k", "M", "G", "T", "P", "E"};
    return scaledBytes(bytes, UNITS, std::size(UNITS), "B");
}

std::string compactCount(std::int32_t count) {
    if (count < 100'000) {
        return std::to_string(count);
    }
    if (count < 1'000'000) {
        return std::to_string(count / 1000) + "k";
    }
    if (count < 10'000'000) {
        return std::to_string(count / 1'000'000) + "." + std::to_string(count / 100'000 % 10) + "M";
    }
    return std::to_string(count / 1'000'000) + "M";
}

std::string plainProgressLine(const ProgressView &view) {
    std::string line = view.title;
    line.append(" [");
    line.append(std::to_string(view.done));
    line.push_back('/');
    line.append(std::to_string(view.total));
    line.push_back(']');
    if (!view.caption.empty()) {
        line.push_back(' ');
        line.append(view.caption);
    }
    return line;
}

std::string progressBarLine(const ProgressView &view, int columns) {
    // The last column stays free: a full line would wrap on some terminals.
    const int room = std::max(columns - 1, 0);
    const int narrowestBar = NARROWEST_BAR + 2; // "[.....]"
    const auto forms = figureForms(view);
    const auto width = [](const std::string &piece, int beside) {
        // A piece beside another takes one blank more.
        return static_cast<int>(piece.size()) + (beside > 0 && !piece.empty() ? 1 : 0) + beside;
    };
    // The widest figures that fit beside the narrowest bar; else the widest that fit alone.
    const auto fits = [&](int beside) {
        return std::ranges::find_if(
            forms, [&](const std::string &form) { return width(form, beside) <= room; });
    };
    auto figures = fits(narrowestBar);
    const bool withBar = figures != forms.end();
    if (!withBar) {
        figures = fits(0);
    }
    if (figures == forms.end()) {
        return forms.back().substr(0, static_cast<std::size_t>(room));
    }
    const int used = width(*figures, withBar ? narrowestBar : 0);
    // Every piece after the first takes a blank before it.
    const auto after = [](int taken) { return taken > 0 ? 1 : 0; };
    int left = room - used;
    std::string_view title = wordsFitting(view.title, left - after(used));
    if (title.size() < std::min<std::size_t>(SHORTEST_TITLE, view.title.size())) {
        title = {};
    }
    left -= title.empty() ? 0 : static_cast<int>(title.size()) + after(used);
    int barWidth = 0;
    if (withBar) {
        barWidth = NARROWEST_BAR + std::min(WIDEST_BAR - NARROWEST_BAR, left);
        left -= barWidth - NARROWEST_BAR;
    }
    const int captionRoom = left - 1;
    const std::string_view caption =
        view.last ? (view.caption.size() <= static_cast<std::size_t>(std::max(captionRoom, 0))
                         ? std::string_view(view.caption)
                         : std::string_view())
                  : wordsFitting(view.caption, captionRoom);
    Line line;
    line.add(printable(std::string(title)));
    if (withBar) {
        line.add(bar(view, barWidth));
    }
    line.add(*figures);
    line.add(printable(std::string(caption)));
    return line.text();
}

} // namespace standin
