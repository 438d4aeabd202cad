// The texts a progress monitor is drawn with on a console: a plain line per file written, or
// one bar on a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

struct ProgressView {
    std::string title;
    std::int32_t done = 0; // steps, as the monitor counts them
    std::int32_t total = 0;
    std::string caption;
    std::uint64_t bytes = 0; // written so far
    double bytesPerSecond = 0.0;
    std::int32_t filesDone = 0;  // the steps that wrote a file
    std::int32_t filesTotal = 0; // 0: the monitor counts no files, and the bar shows none
    bool writes = true;          // false: nothing is written under it; no bytes, no rate shown
    bool last = false;           // the monitor's last line, which stays on the terminal
};

// "TITLE [DONE/TOTAL] CAPTION".
std::string plainProgressLine(const ProgressView &view);

// "TITLE [####....] DONE/TOTAL files, 1.2 MB, 3.4 MB/s CAPTION", narrower than columns. The
// files and bytes written and the rate are kept whole from 40 columns up: the caption goes
// first, then the bar narrows and the title is cut, then the figures take their compact form
// ("100k/100k files 999.9M 99.9M/s", then without "files"). A title or caption is cut between
// two words, never inside one, and the last line shows its caption whole or not at all.
std::string progressBarLine(const ProgressView &view, int columns);

// 512 B, 1.5 kB, 12.0 MB: decimal units, one decimal above bytes.
std::string byteCount(double bytes);

// At most six characters: 512B, 1.5k, 999.9M (decimal units, tenths cut, never rounded up).
std::string compactByteCount(double bytes);

// At most five characters for a 32-bit count: 99999, 100k, 999k, 1.2M, 2147M.
std::string compactCount(std::int32_t count);

} // namespace standin
