// Export of a large generated scene through the stand-in host, beside `cp -r` of the same
// files, in one run: 1,000 objects whose surfaces reference an image, a 10,000-frame image
// sequence and a few large images (sparse sources, so generating them costs no disk; both
// the export and cp write every byte). Each export and each cp runs in a child process, so the
// peak resident memory reported is that of the one run; it must not grow with the file sizes.
//
//   writer_bench [SIZE_MIB...]    default: 100 400 (size of each of the three large images)
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "standin/cli/zrhost.h"

namespace {

constexpr int OBJECTS = 1000;
constexpr int FRAMES = 10000;
constexpr int LARGE_IMAGES = 3;

namespace fs = std::filesystem;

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

// The content folder: scenes/large.zrs and every file it names.
fs::path generateScene(const fs::path &root, std::uint64_t largeImageBytes) {
    const fs::path content = root / "content";
    for (const char *folder : {"scenes", "Objects", "Images", "Sequence", "Large"}) {
        fs::create_directories(content / folder);
    }
    std::ostringstream scene;
    scene << "FrameRange 1 " << FRAMES << " 1\r\n";
    const std::string object = objectFile();
    for (int index = 0; index < OBJECTS; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "obj%04d.zrob", index);
        writeFile(content / "Objects" / name, object);
        scene << "LoadObject Objects/" << name << "\r\n";
    }
    writeFile(content / "Images" / "wood.tga", std::string(1024, 'w'));
    for (int frame = 1; frame <= FRAMES; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "seq%03d.tga", frame);
        writeFile(content / "Sequence" / name, std::string(2048, 's'));
    }
    scene << "TextureImage Sequence/seq.tga (sequence)\r\n";
    for (int index = 0; index < LARGE_IMAGES; ++index) {
        const std::string name = "large" + std::to_string(index) + ".tga";
        writeFile(content / "Large" / name, "");
        fs::resize_file(content / "Large" / name, largeImageBytes);
        scene << "BGImage Large/" << name << "\r\n";
    }
    writeFile(content / "scenes" / "large.zrs", scene.str());
    return content;
}

struct Measure {
    double seconds = 0;
    long maxResidentKiB = 0;
    int status = -1;
};

// Runs work in a child process: its wall-clock time, its own peak memory and exit status.
template <typename Work> Measure inChild(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(work());
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measure measure;
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.maxResidentKiB = usage.ru_maxrss;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

Measure exportScene(const fs::path &content, const fs::path &out, const fs::path &root) {
    return inChild([&] {
        std::ostringstream discard;
        return zrhost::run({"export", (content / "scenes" / "large.zrs").string(), "--to",
                            out.string(), "--install", root.string(), "--temp", root.string()},
                           zrhost::Console{discard, discard});
    });
}

Measure copyTree(const fs::path &content, const fs::path &out) {
    return inChild([&] {
        // Without --sparse=never cp would write holes for the sparse sources, which the export
        // (and a copy to another machine) does not.
        ::execlp("cp", "cp", "-r", "--sparse=never", content.c_str(), out.c_str(),
                 static_cast<char *>(nullptr));
        return 127;
    });
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::uint64_t> sizesMiB;
    for (int index = 1; index < argc; ++index) {
        sizesMiB.push_back(std::strtoull(argv[index], nullptr, 10));
    }
    if (sizesMiB.empty()) {
        sizesMiB = {100, 400};
    }
    char pattern[] = "/tmp/zr-writer-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    std::cout << OBJECTS << " objects, a " << FRAMES << "-frame sequence, " << LARGE_IMAGES
              << " large images\n"
              << "large image MiB | export s | export peak KiB | cp -r s | cp peak KiB\n";
    int result = 0;
    for (const std::uint64_t sizeMiB : sizesMiB) {
        const fs::path content = generateScene(root, sizeMiB << 20);
        const Measure exported = exportScene(content, root / "export", root);
        const Measure copied = copyTree(content, root / "copy");
        std::cout << sizeMiB << " | " << exported.seconds << " | " << exported.maxResidentKiB
                  << " | " << copied.seconds << " | " << copied.maxResidentKiB << "\n";
        if (exported.status != 0 || copied.status != 0) {
            std::cerr << "export exit status " << exported.status << ", cp exit status "
                      << copied.status << "\n";
            result = 1;
        }
        fs::remove_all(root / "export");
        fs::remove_all(root / "copy");
        fs::remove_all(content);
    }
    fs::remove_all(root);
    return result;
}
