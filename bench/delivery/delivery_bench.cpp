// `zrhost deliver` of generated exports to a local site beside `rclone copy` of the same export
// folder to the same site, in one run. The site is the delivery tests' own: lighttpd with
// WebDAV over HTTPS on a free loopback port, its certificate made for the run. Each side is a
// whole process, timed from fork to reaped exit, the two run in turn with the order rotated
// every pair. A fresh run sends into an empty site (the store and the jobs, or rclone's copy,
// removed on the server's disk before it); an unchanged run follows an untimed run of the same
// side, so zrhost's store holds every content already and rclone's copy is complete. The
// ratios are the medians of the pairs'.
//
// Scenes (each exported untimed first, then delivered):
//   many files     FRAMES frames of FRAME_KIB each + 1,000 small objects
//   large images   3 images of LARGE_MIB each
// Targets: a fresh delivery at most 1.25x rclone's fresh copy (the delivery hashes every byte
// and makes up to four requests per file); an unchanged delivery at most 0.5x the fresh one and
// no slower than rclone's copy with nothing to do.
//
//   delivery_bench [--pairs N] [--frames N] [--frame-kib N] [--large-mib N]
//   defaults:       5          4000         48              256
// A quick run: delivery_bench --pairs 1 --frames 200 --large-mib 8
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

#include "bench/support/measured_run.h"
#include "tests/standin/delivery/site_server.h"
#include "tests/support/spawned_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int OBJECTS = 1000;
constexpr int LARGE_IMAGES = 3;
constexpr const char *LOGIN = "artist";
// The bench site's own password, made up for the run; it reaches the children through the
// environment only.
constexpr const char *PASSWORD = "bench-only-5c1e";

struct Options {
    int pairs = 5;
    int frames = 4000;
    std::uint64_t frameKiB = 48;
    std::uint64_t largeMiB = 256;
};

void writeFill(const fs::path &path, std::uint64_t size, char fill) {
    std::ofstream file(path, std::ios::binary);
    const std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20)), fill);
    for (std::uint64_t left = size; left > 0;) {
        const std::uint64_t count = std::min<std::uint64_t>(left, chunk.size());
        file.write(chunk.data(), static_cast<std::streamsize>(count));
        left -= count;
    }
}

// A scene's content folder with scenes/bench.zrs; the scene's path.
fs::path manyFiles(const fs::path &content, const Options &options) {
    for (const char *folder : {"scenes", "Objects", "Sequence"}) {
        fs::create_directories(content / folder);
    }
    std::ostringstream scene;
    scene << "FrameRange 1 " << options.frames << " 1\r\n";
    for (int index = 0; index < OBJECTS; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "obj%04d.zrob", index);
        // Each object its own bytes, as real objects are.
        std::string bytes("FORM\0\0\0\x0cZROBNAME\0\0\0\x04", 20);
        bytes += std::string(reinterpret_cast<const char *>(&index), 4);
        std::ofstream(content / "Objects" / name, std::ios::binary) << bytes;
        scene << "LoadObject Objects/" << name << "\r\n";
    }
    for (int frame = 1; frame <= options.frames; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "seq%04d.tga", frame);
        writeFill(content / "Sequence" / name, options.frameKiB << 10, static_cast<char>(frame));
    }
    scene << "TextureImage Sequence/seq.tga (sequence)\r\n";
    std::ofstream(content / "scenes" / "bench.zrs", std::ios::binary) << scene.str();
    return content / "scenes" / "bench.zrs";
}

fs::path largeImages(const fs::path &content, const Options &options) {
    fs::create_directories(content / "scenes");
    fs::create_directories(content / "Large");
    std::ostringstream scene;
    for (int index = 0; index < LARGE_IMAGES; ++index) {
        const std::string name = "large" + std::to_string(index) + ".tga";
        writeFill(content / "Large" / name, options.largeMiB << 20, static_cast<char>('a' + index));
        scene << "BGImage Large/" << name << "\r\n";
    }
    std::ofstream(content / "scenes" / "bench.zrs", std::ios::binary) << scene.str();
    return content / "scenes" / "bench.zrs";
}

// What a program writes on stdout when stdin is the file given; the password stays off every
// command line.
std::string outputOf(const std::vector<std::string> &arguments, const fs::path &input,
                     const fs::path &output) {
    if (testsupport::runSpawned(arguments, {input, output}) == -1) {
        return "";
    }
    std::ifstream in(output);
    std::string text;
    std::getline(in, text);
    fs::remove(output);
    return text;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct Sides {
    std::vector<double> deliver;
    std::vector<double> rclone;
};

class Bench {
public:
    Bench(delivery_test::SiteServer &server, const fs::path &work) : server_(server), work_(work) {}

    // Exports the scene untimed, then times both sides fresh and unchanged.
    void run(const std::string &label, const fs::path &scene, const Options &options) {
        const fs::path out = work_ / (label + "-export");
        const bench::Measure exported = bench::runMeasured(
            {ZRHOST_PATH, "export", scene.string(), "--to", out.string(), "--install",
             (work_ / "install").string(), "--temp", (work_ / "temp").string(), "--quiet"});
        if (exported.status != 0) {
            std::cerr << label << ": the export ended with " << exported.status << '\n';
            return;
        }
        const std::vector<std::string> deliver = {ZRHOST_PATH,
                                                  "deliver",
                                                  scene.string(),
                                                  "--to",
                                                  out.string(),
                                                  "--install",
                                                  (work_ / "install").string(),
                                                  "--temp",
                                                  (work_ / "temp").string(),
                                                  "--site",
                                                  server_.site(),
                                                  "--login",
                                                  LOGIN,
                                                  "--cacert",
                                                  server_.caCertificate()};
        const std::vector<std::string> rclone = {"rclone", "copy",       "--transfers",
                                                 "4",      out.string(), ":webdav:" + label};
        Sides fresh;
        Sides unchanged;
        for (int pair = 0; pair < options.pairs; ++pair) {
            const bool deliverFirst = pair % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == deliverFirst) {
                    emptySite();
                    fresh.deliver.push_back(timed(deliver));
                    unchanged.deliver.push_back(timed(deliver));
                } else {
                    fs::remove_all(server_.serviceRoot() / "anchor" / label);
                    fs::create_directories(server_.serviceRoot() / "anchor");
                    fresh.rclone.push_back(timed(rclone));
                    unchanged.rclone.push_back(timed(rclone));
                }
            }
        }
        report(label, fresh, unchanged);
    }

private:
    void emptySite() const {
        for (const char *folder : {"store", "incoming", "jobs"}) {
            fs::remove_all(server_.serviceRoot() / folder);
        }
    }

    static double timed(const std::vector<std::string> &command) {
        ::sync();
        const bench::Measure measure = bench::runMeasured(command, bench::Errors::Shown);
        if (measure.status != 0) {
            std::cerr << command[0] << " " << command[1] << " ended with " << measure.status
                      << '\n';
        }
        return measure.seconds;
    }

    static void report(const std::string &label, const Sides &fresh, const Sides &unchanged) {
        const double freshRatio = median(fresh.deliver) / median(fresh.rclone);
        const double againRatio = median(unchanged.deliver) / median(fresh.deliver);
        const double againRclone = median(unchanged.deliver) / median(unchanged.rclone);
        std::cout << std::fixed << std::setprecision(3) << label << "\n"
                  << "  fresh:     deliver " << median(fresh.deliver) << " s, rclone "
                  << median(fresh.rclone) << " s, deliver/rclone " << freshRatio
                  << "x (target at most 1.25x)\n"
                  << "  unchanged: deliver " << median(unchanged.deliver) << " s, rclone "
                  << median(unchanged.rclone) << " s, deliver/fresh " << againRatio
                  << "x (target at most 0.5x), deliver/rclone " << againRclone
                  << "x (target at most 1x)\n";
    }

    delivery_test::SiteServer &server_;
    fs::path work_;
};

bool readOptions(int argc, char **argv, Options &options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long long value = std::atoll(argv[i + 1]);
        if (value <= 0) {
            return false;
        }
        if (name == "--pairs") {
            options.pairs = static_cast<int>(value);
        } else if (name == "--frames") {
            options.frames = static_cast<int>(value);
        } else if (name == "--frame-kib") {
            options.frameKiB = static_cast<std::uint64_t>(value);
        } else if (name == "--large-mib") {
            options.largeMiB = static_cast<std::uint64_t>(value);
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::cerr << "usage: delivery_bench [--pairs N] [--frames N] [--frame-kib N] "
                     "[--large-mib N]\n";
        return 2;
    }
    if (const auto missing = delivery_test::SiteServer::missingTools()) {
        std::cerr << "delivery_bench: " << *missing << '\n';
        return 1;
    }
    delivery_test::SiteOptions siteOptions;
    siteOptions.login = LOGIN;
    siteOptions.password = PASSWORD;
    delivery_test::SiteServer server(siteOptions);
    if (!server.start()) {
        std::cerr << "delivery_bench: " << server.failure() << '\n';
        return 1;
    }
    const testsupport::TempFolder work;
    fs::create_directories(work.native("install"));
    fs::create_directories(work.native("temp"));
    fs::create_directories(work.native("home"));
    // No netrc of the user's: the password comes from the environment, to zrhost as to rclone.
    ::setenv("HOME", work.native("home").c_str(), 1);
    ::setenv("ZRHOST_DELIVERY_PASSWORD", PASSWORD, 1);
    const fs::path secret = work.native("password");
    std::ofstream(secret) << PASSWORD;
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    const std::string obscured =
        outputOf({"rclone", "obscure", "-"}, secret, work.native("obscured"));
    if (obscured.empty()) {
        std::cerr << "delivery_bench: rclone is missing (scripts/setup.sh installs it)\n";
        return 1;
    }
    ::setenv("RCLONE_WEBDAV_URL", ("https://" + server.site() + "/dav/anchor/").c_str(), 1);
    ::setenv("RCLONE_WEBDAV_USER", LOGIN, 1);
    ::setenv("RCLONE_WEBDAV_PASS", obscured.c_str(), 1);
    ::setenv("RCLONE_CA_CERT", server.caCertificate().c_str(), 1);
    // An empty configuration of the run's own: the remote is given by the environment alone.
    std::ofstream(work.native("rclone.conf")).flush();
    ::setenv("RCLONE_CONFIG", work.native("rclone.conf").c_str(), 1);

    Bench bench(server, work.native());
    bench.run("many-files", manyFiles(work.native("many"), options), options);
    bench.run("large-images", largeImages(work.native("large"), options), options);
    return 0;
}
