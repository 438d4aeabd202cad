// Writes the bundled sample scene into the folder given on the command line: a scene file in
// scenes/, object files whose surfaces reference images in objects/, the images, an image
// sequence and a clip. The folder is the scene's content folder.
//
// The scene shows every kind of file the export handles: two objects whose surfaces reference
// images, a null object, a still image, a five-frame sequence, a clip, an image that is
// missing, two different images that share one file name in different folders, plug-ins and a
// frame range.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

void appendBigEndian(std::string &bytes, std::uint32_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes += static_cast<char>((value >> shift) & 0xFF);
    }
}

// A zero-terminated text padded with one more zero to an even length.
std::string paddedText(std::string_view text) {
    std::string bytes(text);
    bytes += '\0';
    if (bytes.size() % 2 != 0) {
        bytes += '\0';
    }
    return bytes;
}

std::string chunk(std::string_view id, const std::string &data) {
    std::string bytes(id);
    appendBigEndian(bytes, static_cast<std::uint32_t>(data.size()), 4);
    return bytes + data;
}

std::string subChunk(std::string_view id, const std::string &data) {
    std::string bytes(id);
    appendBigEndian(bytes, static_cast<std::uint32_t>(data.size()), 2);
    return bytes + data;
}

struct Surface {
    std::string name;
    std::vector<std::pair<std::string, std::string>> imageReferences; // sub-chunk ID, path
};

// A FORM of type ZROB: a point chunk, then one SURF chunk per surface with a colour sub-chunk
// and its image references.
std::string objectFile(const std::vector<Surface> &surfaces) {
    std::string chunks = chunk("PNTS", std::string(36, '\0'));
    for (const Surface &surface : surfaces) {
        std::string data =
            paddedText(surface.name) + subChunk("COLR", std::string("\x80\x40\x20\0", 4));
        for (const auto &[id, path] : surface.imageReferences) {
            data += subChunk(id, paddedText(path));
        }
        chunks += chunk("SURF", data);
    }
    std::string form = "ZROB" + chunks;
    std::string bytes = "FORM";
    appendBigEndian(bytes, static_cast<std::uint32_t>(form.size()), 4);
    return bytes + form;
}

// An uncompressed 2 by 2 true-colour image of one colour.
std::string image(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = 24;
    for (int pixel = 0; pixel < 4; ++pixel) {
        bytes += static_cast<char>(blue);
        bytes += static_cast<char>(green);
        bytes += static_cast<char>(red);
    }
    return bytes;
}

void write(const std::filesystem::path &path, const std::string &bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Scene lines end with CR LF, as the host writes them.
std::string sceneText(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) {
        text += line + "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_scene FOLDER\n";
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        write(folder / "Objects" / "crate.zrob",
              objectFile({{"Planks", {{"TIMG", "Images/wood.tga"}, {"RIMG", "Images/sky.tga"}}},
                          {"Bands", {{"TIMG", "Images/metal.tga"}}}}));
        write(folder / "Objects" / "lamp.zrob",
              objectFile({{"Stand", {{"TIMG", "Textures/wood.tga"}}},
                          {"Shade", {{"TALP", "Images/clouds.tga (sequence)"}}}}));
        write(folder / "Images" / "wood.tga", image(150, 100, 50));
        write(folder / "Textures" / "wood.tga", image(90, 60, 30));
        write(folder / "Images" / "metal.tga", image(160, 160, 170));
        write(folder / "Images" / "sky.tga", image(100, 150, 250));
        for (int frame = 1; frame <= 5; ++frame) {
            const std::string number = std::string(frame < 10 ? "00" : "0") + std::to_string(frame);
            write(folder / "Images" / ("clouds" + number + ".tga"),
                  image(static_cast<std::uint8_t>(200 + frame * 10), 220, 240));
        }
        write(folder / "Clips" / "intro.avi", std::string("RIFF\0\0\0\0AVI ", 12));
        write(folder / "scenes" / "sample.zrs",
              sceneText({"FrameRange 1 5 1", "LoadObject Objects/crate.zrob",
                         "LoadObject Objects/lamp.zrob", "NullObject Pivot",
                         "BGImage Images/sky.tga", "TextureImage Images/clouds.tga (sequence)",
                         "TextureImage Clips/intro.avi (clip)", "TextureImage Images/missing.tga",
                         "Plugin ImageFilter 1 Blur", "Plugin PixelFilter 2 Alpha",
                         "Plugin ImageFilter 3 Blur"}));
    } catch (const std::exception &error) {
        std::cerr << "make_sample_scene: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
