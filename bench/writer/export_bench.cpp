// `zrhost export` of generated scenes beside `cp -r` of the same content folder, in one run.
// Each side is a whole process (zrhost and cp as they are run by hand, cp with its default
// options), timed from fork to reaped exit; the peak resident memory is the child's own, as
// wait4 reports it. The two run in turn, the order swapped every pair, over sources warmed
// by an untimed copy first; every output is removed and the disk synced before the next run,
// so no run pays for the previous one's write-back. The ratio is the median of the pairs'
// export/cp ratios. Every source but the sparse one is written in full.
//
// Scenes:
//   large images  3 images of LARGE_MIB each
//   many files    FRAMES frames of FRAME_KIB each + 1,000 small objects
//   mixed         1,000 objects, a 10,000-frame sequence of 2 KiB frames and 3 images of
//                 MIXED_MIB each
//   sparse        one image of SPARSE_GIB GiB that holds 1 MiB of data at its start and a
//                 hole for the rest (the one source not written in full)
//
//   writer_bench [--pairs N] [--large-mib N] [--frames N] [--frame-kib N] [--mixed-mib N]
//                [--sparse-gib N]
//   defaults:     7            256            4000         48              100
//                 2
// A quick run: writer_bench --pairs 1 --large-mib 8 --frames 200 --mixed-mib 1
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int OBJECTS = 1000;
constexpr int MIXED_FRAMES = 10000;
constexpr std::uint64_t MIXED_FRAME_BYTES = 2048;
constexpr int LARGE_IMAGES = 3;
constexpr std::size_t WRITE_CHUNK = 1 << 20;

struct Options {
    int pairs = 7;
    std::uint64_t largeMiB = 256;
    int frames = 4000;
    std::uint64_t frameKiB = 48;
    std::uint64_t mixedMiB = 100;
    std::uint64_t sparseGiB = 2;
};

void appendBigEndian(std::string &bytes, std::uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

// A FORM of type ZROB with one surface whose colour image is Images/wood.tga.
std::string objectFile() {
    std::string surface("Wood\0\0", 6);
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

// Every byte written (no holes), in chunks so that generating a large file stays small.
void writeFullFile(const fs::path &path, std::uint64_t size, char fill) {
    std::ofstream file(path, std::ios::binary);
    const std::string chunk(WRITE_CHUNK, fill);
    for (std::uint64_t left = size; left > 0;) {
        const std::uint64_t count = std::min<std::uint64_t>(left, chunk.size());
        file.write(chunk.data(), static_cast<std::streamsize>(count));
        left -= count;
    }
}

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
            scene_ << "LoadObject Objects/" << name << "\r\n";
        }
        writeFile(content_ / "Images" / "wood.tga", std::string(1024, 'w'));
    }

    void sequence(int frames, std::uint64_t frameBytes) {
        for (int frame = 1; frame <= frames; ++frame) {
            char name[32];
            std::snprintf(name, sizeof name, "seq%03d.tga", frame);
            writeFullFile(content_ / "Sequence" / name, frameBytes, 's');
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

    fs::path finish() {
        const fs::path scenePath = content_ / "scenes" / "bench.zrs";
        writeFile(scenePath, scene_.str());
        return scenePath;
    }

private:
    fs::path content_;
    std::ostringstream scene_;
};

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs the program in a child process: its wall-clock time, its own peak memory, its exit
// status. Its output goes nowhere, as a batch run's would go to a file.
Measure runChild(const std::vector<std::string> &arguments) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        std::FILE *sink = std::fopen("/dev/null", "w");
        if (sink != nullptr) {
            ::dup2(::fileno(sink), STDOUT_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measure measure;
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKiB = usage.ru_maxrss;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Row {
    std::string scene;
    double exportSeconds = 0;
    double copySeconds = 0;
    double ratio = 0;
    long exportPeakKiB = 0;
    long copyPeakKiB = 0;
};

class Runner {
public:
    Runner(fs::path root, int pairs) : root_(std::move(root)), pairs_(pairs) {}

    // False when a run failed.
    bool measure(const std::string &name, const fs::path &scenePath, Row &row) {
        const fs::path content = scenePath.parent_path().parent_path();
        const fs::path exported = root_ / "export";
        const fs::path copied = root_ / "copy";
        const auto exportOnce = [&] {
            const Measure measure =
                runChild({ZRHOST_PATH, "export", scenePath.string(), "--to", exported.string(),
                          "--install", root_.string(), "--temp", root_.string()});
            clear(exported);
            return measure;
        };
        const auto copyOnce = [&] {
            const Measure measure = runChild({"cp", "-r", content.string(), copied.string()});
            clear(copied);
            return measure;
        };
        bool succeeded = copyOnce().status == 0;
        std::vector<double> exportTimes;
        std::vector<double> copyTimes;
        std::vector<double> ratios;
        row = Row{name};
        for (int pair = 0; pair < pairs_; ++pair) {
            Measure exportRun;
            Measure copyRun;
            if (pair % 2 == 0) {
                exportRun = exportOnce();
                copyRun = copyOnce();
            } else {
                copyRun = copyOnce();
                exportRun = exportOnce();
            }
            succeeded = succeeded && exportRun.status == 0 && copyRun.status == 0;
            exportTimes.push_back(exportRun.seconds);
            copyTimes.push_back(copyRun.seconds);
            ratios.push_back(exportRun.seconds / copyRun.seconds);
            row.exportPeakKiB = std::max(row.exportPeakKiB, exportRun.peakKiB);
            row.copyPeakKiB = std::max(row.copyPeakKiB, copyRun.peakKiB);
        }
        row.exportSeconds = median(exportTimes);
        row.copySeconds = median(copyTimes);
        row.ratio = median(ratios);
        fs::remove_all(content);
        ::sync();
        return succeeded;
    }

private:
    static void clear(const fs::path &output) {
        fs::remove_all(output);
        ::sync();
    }

    fs::path root_;
    int pairs_;
};

bool parseOptions(int argc, char **argv, Options &options) {
    for (int index = 1; index < argc; index += 2) {
        if (index + 1 == argc) {
            return false;
        }
        const std::string name = argv[index];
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
        std::cerr << "usage: writer_bench [--pairs N] [--large-mib N] [--frames N] "
                     "[--frame-kib N] [--mixed-mib N] [--sparse-gib N]\n";
        return 2;
    }
    char pattern[] = "/tmp/zr-writer-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    Runner runner(root, options.pairs);
    std::vector<Row> rows;
    bool succeeded = true;
    const auto run = [&](const std::string &name, const auto &build) {
        SceneBuilder builder(root / "content");
        build(builder);
        rows.emplace_back();
        succeeded = runner.measure(name, builder.finish(), rows.back()) && succeeded;
    };
    run(std::to_string(LARGE_IMAGES) + " images of " + std::to_string(options.largeMiB) + " MiB",
        [&](SceneBuilder &scene) { scene.largeImages(options.largeMiB << 20); });
    run(std::to_string(options.frames) + " frames of " + std::to_string(options.frameKiB) +
            " KiB + " + std::to_string(OBJECTS) + " objects",
        [&](SceneBuilder &scene) {
            scene.frameRange(options.frames);
            scene.objects();
            scene.sequence(options.frames, options.frameKiB << 10);
        });
    run("mixed: " + std::to_string(OBJECTS) + " objects, " + std::to_string(MIXED_FRAMES) +
            " frames, " + std::to_string(LARGE_IMAGES) + " x " + std::to_string(options.mixedMiB) +
            " MiB",
        [&](SceneBuilder &scene) {
            scene.frameRange(MIXED_FRAMES);
            scene.objects();
            scene.sequence(MIXED_FRAMES, MIXED_FRAME_BYTES);
            scene.largeImages(options.mixedMiB << 20);
        });
    run("sparse: one image of " + std::to_string(options.sparseGiB) + " GiB, 1 MiB of data",
        [&](SceneBuilder &scene) { scene.sparseImage(options.sparseGiB << 30); });
    fs::remove_all(root);

    std::cout << "median of " << options.pairs << " pairs, export and cp -r run in turn\n"
              << "| scene | export s | cp -r s | ratio | export peak MiB | cp peak MiB |\n"
              << "|---|---|---|---|---|---|\n"
              << std::fixed;
    for (const Row &row : rows) {
        std::cout << "| " << row.scene << " | " << std::setprecision(3) << row.exportSeconds
                  << " | " << row.copySeconds << " | " << std::setprecision(2) << row.ratio
                  << "x | " << std::setprecision(1) << row.exportPeakKiB / 1024.0 << " | "
                  << row.copyPeakKiB / 1024.0 << " |\n";
    }
    if (!succeeded) {
        std::cerr << "an export or a copy failed\n";
        return 1;
    }
    return 0;
}
