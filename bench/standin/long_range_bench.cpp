// zrhost over scenes whose frame range is long and whose sequence has none of its frames, so
// every frame is a file of its own that does not resolve: the case whose cost grows with the
// range the most. Each command is a whole process, timed from fork to reaped exit, its peak
// resident memory as wait4 reports it; the bench forks them while it is small (it only writes a
// few scene files), so its own pages hardly count. Rows:
//   verify              an export's scene of VERIFY_FRAMES frames, checked inside the export
//   verify --original   the same, against its original (every frame missing in both)
//   list --json         a scene at the longest accepted range, LIMIT_FRAMES frames
//   list                the same, as text
//   export              the same scene exported into a fresh folder
// Every command is expected to exit with status 1 (the frames are missing); another status is
// reported and makes the bench fail (2 would be the scene refused for its range).
//
//   long_range_bench [--runs N] [--verify-frames N] [--limit-frames N]
//   defaults:         3          150000              1000000
// A quick run: long_range_bench --runs 1 --verify-frames 20000 --limit-frames 100000
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "bench/support/measured_run.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    int runs = 3;
    int verifyFrames = 150000;
    int limitFrames = 1000000;
};

using bench::Measure;

// Runs zrhost with the arguments, its output going nowhere, as a batch run's would go to a file.
Measure runZrhost(const std::vector<std::string> &arguments) {
    std::vector<std::string> words{ZRHOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return bench::runMeasured(words, bench::Errors::Dropped);
}

void writeFile(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A scene of one sequence over frames 1 to frames, whose frames do not exist.
std::string sequenceScene(int frames, const char *reference) {
    return "FrameRange 1 " + std::to_string(frames) + " 1\r\nBGImage " + reference +
           " (sequence)\r\n";
}

struct Row {
    std::string command;
    int frames = 0;
    double medianSeconds = 0;
    long peakKiB = 0;
    int unexpectedStatus = 0; // the first status other than 1, or 0
};

Row measure(const std::string &command, int frames, int runs,
            const std::vector<std::string> &arguments, const fs::path &removedBefore = {}) {
    Row row{command, frames};
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        if (!removedBefore.empty()) {
            fs::remove_all(removedBefore);
        }
        const Measure measure = runZrhost(arguments);
        seconds.push_back(measure.seconds);
        row.peakKiB = std::max(row.peakKiB, measure.peakKiB);
        if (measure.status != 1 && row.unexpectedStatus == 0) {
            row.unexpectedStatus = measure.status == 0 ? -1 : measure.status;
        }
    }
    std::sort(seconds.begin(), seconds.end());
    row.medianSeconds = seconds[seconds.size() / 2];
    return row;
}

bool parseOptions(int argc, char **argv, Options &options) {
    for (int index = 1; index < argc; index += 2) {
        if (index + 1 == argc) {
            return false;
        }
        const std::string name = argv[index];
        const long value = std::strtol(argv[index + 1], nullptr, 10);
        if (value <= 0 || value > 100'000'000) {
            return false;
        }
        if (name == "--runs") {
            options.runs = static_cast<int>(value);
        } else if (name == "--verify-frames") {
            options.verifyFrames = static_cast<int>(value);
        } else if (name == "--limit-frames") {
            options.limitFrames = static_cast<int>(value);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: long_range_bench [--runs N] [--verify-frames N] [--limit-frames N]\n";
        return 2;
    }
    char pattern[] = "/tmp/zr-long-range-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    const fs::path original = root / "content/scenes/verify.zrs";
    const fs::path exported = root / "verified/scenes/verify.zrs";
    const fs::path limit = root / "content/scenes/limit.zrs";
    writeFile(original, sequenceScene(options.verifyFrames, "images/sky.tga"));
    writeFile(exported, sequenceScene(options.verifyFrames, "images\\sky.tga"));
    fs::create_directories(root / "verified/logs");
    writeFile(limit, sequenceScene(options.limitFrames, "images/sky.tga"));
    fs::create_directories(root / "install");
    const std::vector<std::string> folders{"--install", (root / "install").string(), "--temp",
                                           root.string()};
    const auto with = [&folders](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), folders.begin(), folders.end());
        return arguments;
    };

    std::vector<Row> rows;
    rows.push_back(
        measure("verify", options.verifyFrames, options.runs, {"verify", exported.string()}));
    rows.push_back(measure("verify --original", options.verifyFrames, options.runs,
                           {"verify", exported.string(), "--original", original.string()}));
    rows.push_back(measure("list --json", options.limitFrames, options.runs,
                           with({"list", limit.string(), "--json"})));
    rows.push_back(
        measure("list", options.limitFrames, options.runs, with({"list", limit.string()})));
    rows.push_back(
        measure("export", options.limitFrames, options.runs,
                with({"export", limit.string(), "--to", (root / "out").string(), "--quiet"}),
                root / "out"));
    fs::remove_all(root);

    std::cout << "median of " << options.runs << " runs; every frame of the sequence missing\n"
              << "| command | frames | seconds | peak MiB |\n"
              << "|---|---|---|---|\n"
              << std::fixed;
    bool succeeded = true;
    for (const Row &row : rows) {
        std::cout << "| " << row.command << " | " << row.frames << " | " << std::setprecision(2)
                  << row.medianSeconds << " | " << std::setprecision(1) << row.peakKiB / 1024.0
                  << " |";
        if (row.unexpectedStatus != 0) {
            std::cout << " exit status " << (row.unexpectedStatus < 0 ? 0 : row.unexpectedStatus)
                      << ", not 1";
            succeeded = false;
        }
        std::cout << '\n';
    }
    return succeeded ? 0 : 1;
}
