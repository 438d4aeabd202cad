// The texts a progress monitor is drawn with on a console: a plain line per file written, or
// one bar on a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

struct ProgressView {
    std::string title;
    std::int32_t done = 0;
    std::int32_t total = 0;
    std::string caption;
    std::uint64_t bytes = 0; // written so far
    double bytesPerSecond = 0.0;
};

// "TITLE [DONE/TOTAL] CAPTION".
std::string plainProgressLine(const ProgressView &view);

// "TITLE [####....] DONE/TOTAL files, 1.2 MB, 3.4 MB/s CAPTION", narrower than columns (the
// caption is cut first, then the bar narrowed, then the whole line cut).
std::string progressBarLine(const ProgressView &view, int columns);

// 512 B, 1.5 kB, 12.0 MB: decimal units, one decimal above bytes.
std::string byteCount(double bytes);

} // namespace standin
