// `zrhost export` of generated scenes beside `cp -r` and `rsync -a` of the same content folder,
// in one run. Each side is a whole process (zrhost, cp and rsync as they are run by hand, cp
// with its default options), timed from fork to reaped exit; the peak resident memory is the
// child's own, as wait4 reports it (rsync's includes the helper process it reaps), each child
// forked by a small launcher so that the bench's own memory is not counted in it. The
// three run in turn, the order rotated every pair, over sources warmed by an untimed copy first.
// A fresh run writes into an absent folder: every output is removed and the disk synced before
// the next run, so no run pays for the previous one's write-back. A re-export runs into the
// folder that holds an earlier export of the same scene, made untimed before the row, and cp
// and rsync run over their own earlier copies (`cp -r CONTENT/. COPY/`, `rsync -a CONTENT/
// COPY/`); the disk is synced after every run, and the three folders are removed after the
// row. When every tenth source file changes, the frames and objects concerned get other bytes
// of the same size before each pair, so every pair's runs have files to write. The export/cp
// and export/rsync ratios are the medians of the pairs' ratios; export/fresh is the median
// re-export time over the median fresh export time of the same scene. Every source but the
// sparse one is written in full.
//
// Scenes (rows: fresh, and the re-exports named):
//   large images   3 images of LARGE_MIB each; re-export with nothing changed
//   many files     FRAMES frames of FRAME_KIB each + 1,000 small objects; re-export with
//                  nothing changed and with every tenth file changed
//   long sequence  LONG_FRAMES frames of LONG_FRAME_KIB each; re-export with nothing changed
//                  and with every tenth file changed
//   mixed          1,000 objects, a 10,000-frame sequence of 2 KiB frames and 3 images of
//                  MIXED_MIB each
//   sparse         one image of SPARSE_GIB GiB that holds 1 MiB of data at its start and a
//                  hole for the rest (the one source not written in full)
// What a re-export should take: with nothing changed, no longer than rsync -a doing nothing,
// warm; with --cold at most 1.5x rsync and, on the large images, 0.1x the fresh export; with
// every tenth file changed, 0.4x the fresh export (only the changed files are read).
//
// --cold drops the page cache before every timed run (it must be root to; it says so and
// stops when it cannot), so that every run reads from the disk. --zrhost runs another build of
// zrhost (whose modules lie beside it) over the same scenes, for a figure before and after.
//
//   writer_bench [--pairs N] [--large-mib N] [--frames N] [--frame-kib N] [--mixed-mib N]
//                [--sparse-gib N] [--long-frames N] [--long-frame-kib N] [--cold]
//                [--zrhost PATH]
//   defaults:     7            256            4000         48              100
//                 2                100000            1
// A quick run: writer_bench --pairs 1 --large-mib 8 --frames 200 --mixed-mib 1 --long-frames 2000
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/measured_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int OBJECTS = 1000;
constexpr int MIXED_FRAMES = 10000;
constexpr std::uint64_t MIXED_FRAME_BYTES = 2048;
constexpr int LARGE_IMAGES = 3;
constexpr std::size_t WRITE_CHUNK = 1 << 20;
constexpr std::size_t CHANGED_EVERY = 10;

// Surface names of the same length, so that an object renamed from one to the other keeps its
// size and stays well formed.
constexpr const char *SURFACE = "Wood";
constexpr const char *OTHER_SURFACE = "Pine";

// The two fills a frame has in turn when it changes.
constexpr char FRAME_FILL = 's';
constexpr char OTHER_FRAME_FILL = 't';

struct Options {
    int pairs = 7;
    std::uint64_t largeMiB = 256;
    int frames = 4000;
    std::uint64_t frameKiB = 48;
    std::uint64_t mixedMiB = 100;
    std::uint64_t sparseGiB = 2;
    int longFrames = 100000;
    std::uint64_t longFrameKiB = 1;
    bool cold = false;
    std::string zrhost = ZRHOST_PATH;
};

// Every dirty page written, then the page cache, dentries and inodes dropped: the next run
// reads from the disk. False when the kernel refuses (not root).
bool dropPageCache() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

void appendBigEndian(std::string &bytes, std::uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

// A FORM of type ZROB with one surface whose colour image is Images/wood.tga.
std::string objectFile() {
    std::string surface = std::string(SURFACE) + std::string(2, '\0');
    const std::string reference("Images/wood.tga\0", 16);
    surface += "TIMG";
    appendBigEndian(surface, static_cast<std::uint32_t>(reference.size()), 2);
    surface += reference;
    std::string form = "ZROBSURF";
    appendBigEndian(form, static_cast<std::uint32_t>(surface.size()), 4);
    form += surface;
    std::string bytes = "FORM";
    appendBigEndian(bytes, static_cast<std::uint32_t>(form.size()), 4);
    return bytes + form;
}

void writeFile(const fs::path &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every byte written (no holes), in chunks so that generating a large file stays small, and a
// small one does not fill a whole chunk for nothing.
void writeFullFile(const fs::path &path, std::uint64_t size, char fill) {
    std::ofstream file(path, std::ios::binary);
    const std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, WRITE_CHUNK)),
                            fill);
    for (std::uint64_t left = size; left > 0;) {
        const std::uint64_t count = std::min<std::uint64_t>(left, chunk.size());
        file.write(chunk.data(), static_cast<std::streamsize>(count));
        left -= count;
    }
}

// A scene's content folder, its scene file and the frames and objects a change may rewrite.
struct Scene {
    fs::path content;
    fs::path scenePath;
    std::vector<fs::path> sources;
};

// The content folder of one scene: scenes/bench.zrs and every file it names.
class SceneBuilder {
public:
    explicit SceneBuilder(const fs::path &content) : content_(content) {
        for (const char *folder : {"scenes", "Objects", "Images", "Sequence", "Large"}) {
            fs::create_directories(content_ / folder);
        }
    }

    void frameRange(int frames) { scene_ << "FrameRange 1 " << frames << " 1\r\n"; }

    void objects() {
        const std::string object = objectFile();
        for (int index = 0; index < OBJECTS; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "obj%04d.zrob", index);
            writeFile(content_ / "Objects" / name, object);
            sources_.push_back(content_ / "Objects" / name);
            scene_ << "LoadObject Objects/" << name << "\r\n";
        }
        writeFile(content_ / "Images" / "wood.tga", std::string(1024, 'w'));
    }

    void sequence(int frames, std::uint64_t frameBytes) {
        for (int frame = 1; frame <= frames; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "seq%03d.tga", frame);
            writeFullFile(content_ / "Sequence" / name, frameBytes, FRAME_FILL);
            sources_.push_back(content_ / "Sequence" / name);
        }
        scene_ << "TextureImage Sequence/seq.tga (sequence)\r\n";
    }

    // A file of size bytes whose first MiB is data and the rest a hole, as volume caches and
    // pre-allocated frames are.
    void sparseImage(std::uint64_t size) {
        const fs::path path = content_ / "Large" / "sparse.tga";
        writeFullFile(path, std::uint64_t{1} << 20, 'p');
        fs::resize_file(path, size);
        scene_ << "BGImage Large/sparse.tga\r\n";
    }

    void largeImages(std::uint64_t bytes) {
        for (int index = 0; index < LARGE_IMAGES; ++index) {
            const std::string name = "large" + std::to_string(index) + ".tga";
            writeFullFile(content_ / "Large" / name, bytes, static_cast<char>('a' + index));
            scene_ << "BGImage Large/" << name << "\r\n";
        }
    }

    Scene finish() {
        const fs::path scenePath = content_ / "scenes" / "bench.zrs";
        writeFile(scenePath, scene_.str());
        return {content_, scenePath, sources_};
    }

private:
    fs::path content_;
    std::ostringstream scene_;
    std::vector<fs::path> sources_;
};

// Gives every tenth frame and object other bytes of the same size: a frame the other fill, an
// object the other surface name, so that it stays an object the export reads. The file's time
// moves on by a whole second at the least, since rsync's quick check may compare times in whole
// seconds and would take a file rewritten within the same second for unchanged.
void changeEveryTenth(const std::vector<fs::path> &sources) {
    for (std::size_t index = CHANGED_EVERY - 1; index < sources.size(); index += CHANGED_EVERY) {
        const fs::path &path = sources[index];
        const fs::file_time_type before = fs::last_write_time(path);
        std::string bytes = readFile(path);
        if (path.extension() == ".zrob") {
            std::size_t at = bytes.find(SURFACE);
            const char *name = OTHER_SURFACE;
            if (at == std::string::npos) {
                at = bytes.find(OTHER_SURFACE);
                name = SURFACE;
            }
            if (at != std::string::npos) {
                bytes.replace(at, std::strlen(name), name);
            }
        } else if (!bytes.empty()) {
            bytes.assign(bytes.size(), bytes[0] == FRAME_FILL ? OTHER_FRAME_FILL : FRAME_FILL);
        }
        writeFile(path, bytes);
        fs::last_write_time(path,
                            std::max(fs::last_write_time(path), before + std::chrono::seconds(1)));
    }
}

using bench::Measure;
using bench::runMeasured;

bool writeAll(int descriptor, const void *data, std::size_t size) {
    const char *at = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, at, size);
        if (written <= 0) {
            return false;
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool readAll(int descriptor, void *data, std::size_t size) {
    char *at = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t count = ::read(descriptor, at, size);
        if (count <= 0) {
            return false;
        }
        at += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// Starts the measured programs from a process split off before the bench builds anything. The
// peak memory wait4 reports for a child counts the pages it was forked with as well, so a
// child forked by the bench itself, which grows with the scenes it holds, would be charged
// for the bench; the launcher stays small and the same for every run.
class Launcher {
public:
    Launcher() {
        int requests[2];
        int replies[2];
        if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            serve(requests[0], replies[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        requests_ = requests[1];
        replies_ = replies[0];
    }

    Launcher(const Launcher &) = delete;
    Launcher &operator=(const Launcher &) = delete;

    // The end of its requests ends the launcher.
    ~Launcher() {
        ::close(requests_);
        ::close(replies_);
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // A failed launch is a run that failed.
    Measure run(const std::vector<std::string> &arguments) const {
        std::string request;
        for (const std::string &argument : arguments) {
            request += argument;
            request += '\0';
        }
        const std::uint64_t size = request.size();
        Measure measure;
        if (pid_ <= 0 || !writeAll(requests_, &size, sizeof size) ||
            !writeAll(requests_, request.data(), request.size()) ||
            !readAll(replies_, &measure, sizeof measure)) {
            return {};
        }
        return measure;
    }

private:
    // Each request is its byte count and the arguments, each ended by a NUL.
    static void serve(int requests, int replies) {
        std::uint64_t size = 0;
        while (readAll(requests, &size, sizeof size)) {
            std::string request(static_cast<std::size_t>(size), '\0');
            if (!readAll(requests, request.data(), request.size())) {
                return;
            }
            std::vector<std::string> arguments;
            for (std::size_t at = 0; at < request.size();) {
                const std::size_t end = request.find('\0', at);
                arguments.push_back(request.substr(at, end - at));
                at = end + 1;
            }
            const Measure measure = runMeasured(arguments);
            if (!writeAll(replies, &measure, sizeof measure)) {
                return;
            }
        }
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

enum class Change { Nothing, EveryTenth };

struct Row {
    std::string scene;
    std::string run;
    double exportSeconds = 0;
    double copySeconds = 0;
    double copyRatio = 0;
    double rsyncSeconds = 0;
    double rsyncRatio = 0;
    // Zero on a fresh row, which has no fresh export to be measured against.
    double freshRatio = 0;
    long exportPeakKiB = 0;
    long copyPeakKiB = 0;
    long rsyncPeakKiB = 0;
};

class Runner {
public:
    Runner(const Launcher &launcher, const fs::path &root, const Options &options)
        : launcher_(launcher), root_(root), exported_(root / "export"), copied_(root / "copy"),
          synced_(root / "rsync"), pairs_(options.pairs), cold_(options.cold),
          zrhost_(options.zrhost) {}

    // Each side into an absent folder, removed again after the run. False when a run failed.
    bool fresh(const Scene &scene, Row &row) {
        const auto exportOnce = [&] { return cleared(exportScene(scene), exported_); };
        const auto copyOnce = [&] {
            return cleared(launcher_.run({"cp", "-r", scene.content.string(), copied_.string()}),
                           copied_);
        };
        const auto rsyncOnce = [&] { return cleared(rsync(scene), synced_); };
        const bool warmed = copyOnce().status == 0;
        const auto nothingBeforePair = [] {};
        const bool measured =
            measurePairs({exportOnce, copyOnce, rsyncOnce}, nothingBeforePair, row);
        return warmed && measured;
    }

    // Each side over what its own earlier run left, made untimed first (which warms the
    // sources as well) and removed after the row. False when a run failed.
    bool reexport(const Scene &scene, Change change, Row &row) {
        const bool exportMade = exportScene(scene).status == 0;
        const bool copyMade =
            launcher_.run({"cp", "-r", scene.content.string(), copied_.string()}).status == 0;
        const bool rsyncMade = rsync(scene).status == 0;
        ::sync();
        const auto exportOnce = [&] { return synced(exportScene(scene)); };
        const auto copyOnce = [&] {
            return synced(
                launcher_.run({"cp", "-r", (scene.content / ".").string(), copied_.string()}));
        };
        const auto rsyncOnce = [&] { return synced(rsync(scene)); };
        const auto beforePair = [&] {
            if (change == Change::EveryTenth) {
                changeEveryTenth(scene.sources);
                ::sync();
            }
        };
        const bool measured = measurePairs({exportOnce, copyOnce, rsyncOnce}, beforePair, row);
        for (const fs::path &output : {exported_, copied_, synced_}) {
            fs::remove_all(output);
        }
        ::sync();
        return exportMade && copyMade && rsyncMade && measured;
    }

private:
    enum Side { EXPORT, COPY, RSYNC, SIDES };

    Measure exportScene(const Scene &scene) const {
        return launcher_.run({zrhost_, "export", scene.scenePath.string(), "--to",
                              exported_.string(), "--install", root_.string(), "--temp",
                              root_.string()});
    }

    // The trailing separators copy the folder's contents into the other, whether it is there
    // already or not.
    Measure rsync(const Scene &scene) const {
        return launcher_.run(
            {"rsync", "-a", (scene.content / "").string(), (synced_ / "").string()});
    }

    static Measure cleared(const Measure &measure, const fs::path &output) {
        fs::remove_all(output);
        ::sync();
        return measure;
    }

    static Measure synced(const Measure &measure) {
        ::sync();
        return measure;
    }

    // The sides in turn, each pair starting one further along, so that none always runs
    // first or always after the same other. False when a run failed.
    bool measurePairs(const std::array<std::function<Measure()>, SIDES> &sides,
                      const std::function<void()> &beforePair, Row &row) const {
        bool succeeded = true;
        std::array<std::vector<double>, SIDES> times;
        std::array<long, SIDES> peaks{};
        std::vector<double> copyRatios;
        std::vector<double> rsyncRatios;
        for (int pair = 0; pair < pairs_; ++pair) {
            beforePair();
            std::array<Measure, SIDES> runs;
            for (int turn = 0; turn < SIDES; ++turn) {
                const int side = (pair + turn) % SIDES;
                if (cold_) {
                    dropPageCache();
                }
                runs[side] = sides[side]();
            }
            for (int side = 0; side < SIDES; ++side) {
                succeeded = succeeded && runs[side].status == 0;
                times[side].push_back(runs[side].seconds);
                peaks[side] = std::max(peaks[side], runs[side].peakKiB);
            }
            copyRatios.push_back(runs[EXPORT].seconds / runs[COPY].seconds);
            rsyncRatios.push_back(runs[EXPORT].seconds / runs[RSYNC].seconds);
        }
        row.exportSeconds = median(times[EXPORT]);
        row.copySeconds = median(times[COPY]);
        row.rsyncSeconds = median(times[RSYNC]);
        row.copyRatio = median(copyRatios);
        row.rsyncRatio = median(rsyncRatios);
        row.exportPeakKiB = peaks[EXPORT];
        row.copyPeakKiB = peaks[COPY];
        row.rsyncPeakKiB = peaks[RSYNC];
        return succeeded;
    }

    const Launcher &launcher_;
    fs::path root_;
    fs::path exported_;
    fs::path copied_;
    fs::path synced_;
    int pairs_;
    bool cold_;
    std::string zrhost_;
};

bool parseOptions(int argc, char **argv, Options &options) {
    for (int index = 1; index < argc; index += 2) {
        const std::string name = argv[index];
        if (name == "--cold") {
            options.cold = true;
            --index;
            continue;
        }
        if (index + 1 == argc) {
            return false;
        }
        if (name == "--zrhost") {
            options.zrhost = argv[index + 1];
            continue;
        }
        const std::uint64_t value = std::strtoull(argv[index + 1], nullptr, 10);
        if (value == 0) {
            return false;
        }
        if (name == "--pairs") {
            options.pairs = static_cast<int>(value);
        } else if (name == "--large-mib") {
            options.largeMiB = value;
        } else if (name == "--frames") {
            options.frames = static_cast<int>(value);
        } else if (name == "--frame-kib") {
            options.frameKiB = value;
        } else if (name == "--mixed-mib") {
            options.mixedMiB = value;
        } else if (name == "--sparse-gib") {
            options.sparseGiB = value;
        } else if (name == "--long-frames") {
            options.longFrames = static_cast<int>(value);
        } else if (name == "--long-frame-kib") {
            options.longFrameKiB = value;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // First, while the bench is at its smallest.
    const Launcher launcher;
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: writer_bench [--pairs N] [--large-mib N] [--frames N] "
                     "[--frame-kib N] [--mixed-mib N] [--sparse-gib N] [--long-frames N] "
                     "[--long-frame-kib N] [--cold] [--zrhost PATH]\n";
        return 2;
    }
    if (options.cold && !dropPageCache()) {
        std::cerr << "writer_bench: --cold drops the page cache before each run, which takes "
                     "root; run it as root, or without --cold\n";
        return 2;
    }
    char pattern[] = "/tmp/zr-writer-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    Runner runner(launcher, root, options);
    std::vector<Row> rows;
    bool succeeded = true;
    const auto run = [&](const std::string &name, const auto &build,
                         const std::vector<Change> &reexports) {
        SceneBuilder builder(root / "content");
        build(builder);
        const Scene scene = builder.finish();
        rows.push_back(Row{name, "fresh"});
        succeeded = runner.fresh(scene, rows.back()) && succeeded;
        const double freshSeconds = rows.back().exportSeconds;
        for (const Change change : reexports) {
            rows.push_back(Row{name, change == Change::Nothing
                                         ? "re-export, nothing changed"
                                         : "re-export, every tenth file changed"});
            succeeded = runner.reexport(scene, change, rows.back()) && succeeded;
            rows.back().freshRatio = rows.back().exportSeconds / freshSeconds;
        }
        fs::remove_all(scene.content);
        ::sync();
    };
    run(std::to_string(LARGE_IMAGES) + " images of " + std::to_string(options.largeMiB) + " MiB",
        [&](SceneBuilder &scene) { scene.largeImages(options.largeMiB << 20); }, {Change::Nothing});
    run(std::to_string(options.frames) + " frames of " + std::to_string(options.frameKiB) +
            " KiB + " + std::to_string(OBJECTS) + " objects",
        [&](SceneBuilder &scene) {
            scene.frameRange(options.frames);
            scene.objects();
            scene.sequence(options.frames, options.frameKiB << 10);
        },
        {Change::Nothing, Change::EveryTenth});
    run("sequence of " + std::to_string(options.longFrames) + " frames of " +
            std::to_string(options.longFrameKiB) + " KiB",
        [&](SceneBuilder &scene) {
            scene.frameRange(options.longFrames);
            scene.sequence(options.longFrames, options.longFrameKiB << 10);
        },
        {Change::Nothing, Change::EveryTenth});
    run("mixed: " + std::to_string(OBJECTS) + " objects, " + std::to_string(MIXED_FRAMES) +
            " frames, " + std::to_string(LARGE_IMAGES) + " x " + std::to_string(options.mixedMiB) +
            " MiB",
        [&](SceneBuilder &scene) {
            scene.frameRange(MIXED_FRAMES);
            scene.objects();
            scene.sequence(MIXED_FRAMES, MIXED_FRAME_BYTES);
            scene.largeImages(options.mixedMiB << 20);
        },
        {});
    run("sparse: one image of " + std::to_string(options.sparseGiB) + " GiB, 1 MiB of data",
        [&](SceneBuilder &scene) { scene.sparseImage(options.sparseGiB << 30); }, {});
    fs::remove_all(root);

    std::cout << "median of " << options.pairs << " pairs, export, cp -r and rsync -a run in turn"
              << (options.cold ? ", the page cache dropped before each run" : ", warm")
              << "; re-export targets: nothing changed no slower than rsync -a warm, 1.5x rsync "
                 "and (large images) 0.1x fresh cold; every tenth file changed 0.4x fresh\n"
              << "| scene | run | export s | cp -r s | export/cp | rsync -a s | export/rsync | "
                 "export/fresh export | export peak MiB | cp peak MiB | rsync peak MiB |\n"
              << "|---|---|---|---|---|---|---|---|---|---|---|\n"
              << std::fixed;
    for (const Row &row : rows) {
        std::cout << "| " << row.scene << " | " << row.run << " | " << std::setprecision(3)
                  << row.exportSeconds << " | " << row.copySeconds << " | " << std::setprecision(2)
                  << row.copyRatio << "x | " << std::setprecision(3) << row.rsyncSeconds << " | "
                  << std::setprecision(2) << row.rsyncRatio << "x | ";
        if (row.freshRatio > 0) {
            std::cout << row.freshRatio << "x";
        } else {
            std::cout << "-";
        }
        std::cout << " | " << std::setprecision(1) << row.exportPeakKiB / 1024.0 << " | "
                  << row.copyPeakKiB / 1024.0 << " | " << row.rsyncPeakKiB / 1024.0 << " |\n";
    }
    if (!succeeded) {
        std::cerr << "an export or a copy failed\n";
        return 1;
    }
    return 0;
}
