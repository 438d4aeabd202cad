// Scene files: text lines, CR LF or LF. The lines the host acts on are listed in scene.h;
// every line is kept as loaded, so a saved copy reads like the file.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

#include "host/zr_services.h"
#include "platform/side_by_side.h"
#include "scenegrammar/scene_grammar.h"
#include "standin/scene/object_file.h"
#include "standin/scene/regular_file.h"
#include "standin/scene/scene.h"
#include "standin/scene/scene_warnings.h"

namespace standin {

namespace {

using scenegrammar::LineKind;

struct KeywordLine {
    std::string_view keyword;
    LineKind kind;             // by the host's exact rule
    std::string_view argument; // after the keyword and the blanks that follow it
};

// The keyword is the line's first word, after any blanks it begins with: the export's scene
// rewrite takes it so, and relocates what the host loads only when both read a line alike.
KeywordLine splitKeyword(std::string_view line) {
    const scenegrammar::SceneLine parsed = scenegrammar::parseSceneLine(line);
    return {parsed.keyword, scenegrammar::hostKindOf(parsed.keyword),
            scenegrammar::hostArgument(parsed)};
}

std::optional<std::int32_t> parseNumber(std::string_view &text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || (end != text.data() + text.size() && *end != ' ')) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// "FIRST LAST [STEP]"; false, leaving the range as it was, when it is anything else.
bool readFrameRange(std::string_view argument, Scene &scene) {
    const auto first = parseNumber(argument);
    const auto last = first ? parseNumber(argument) : std::nullopt;
    if (!last) {
        return false;
    }
    std::int32_t step = 1;
    if (argument.find_first_not_of(' ') != std::string_view::npos) {
        const auto given = parseNumber(argument);
        if (!given || argument.find_first_not_of(' ') != std::string_view::npos) {
            return false;
        }
        step = *given;
    }
    scene.firstFrame = *first;
    scene.lastFrame = *last;
    scene.frameStep = step;
    return true;
}

// A numbered sequence is one file per frame, and listing, exporting or verifying one costs
// time and memory for every frame. A million frames is eleven hours at 24 frames a second,
// longer than any shot; a range beyond it is a mistake, and would cost minutes and gigabytes.
constexpr std::int64_t MAX_FRAMES = 1'000'000;

// The frames the range visits; a step below 1 counts as 1, as the scan takes it.
std::int64_t framesVisited(const Scene &scene) {
    if (scene.lastFrame < scene.firstFrame) {
        return 0;
    }
    const std::int64_t step = std::max<std::int32_t>(scene.frameStep, 1);
    return (std::int64_t{scene.lastFrame} - scene.firstFrame) / step + 1;
}

// The keywords the host acts on and the argument each needs.
std::optional<std::string_view> expectedArgument(LineKind kind) {
    switch (kind) {
    case LineKind::Object:
    case LineKind::Image: return "a PATH";
    case LineKind::NullObject: return "a NAME";
    case LineKind::FrameRange: return "whole numbers FIRST LAST [STEP]";
    case LineKind::Plugin:
    case LineKind::Other: break;
    }
    return std::nullopt;
}

// The surface images of each object file, by its native path.
using ObjectImages = std::unordered_map<std::string, std::vector<std::string>>;

// Reads every object file the lines load side by side: a scene of thousands of objects would
// otherwise wait on one file after another.
ObjectImages readObjectsAhead(const std::vector<std::string> &lines,
                              const std::string &contentFolder) {
    std::vector<std::string> paths;
    std::unordered_set<std::string> met;
    for (const std::string &line : lines) {
        const auto [keyword, kind, argument] = splitKeyword(line);
        if (kind == LineKind::Object && !argument.empty()) {
            std::string path = resolveReference(argument, contentFolder);
            if (met.insert(path).second) {
                paths.push_back(std::move(path));
            }
        }
    }
    platform::SideBySide<std::vector<std::string>> reads(platform::helpersFor(paths.size()));
    for (const std::string &path : paths) {
        reads.add([&path] { return surfaceImageReferencesOfFile(path); });
    }
    ObjectImages objectImages;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        std::vector<std::string> images = reads.result(index);
        objectImages.emplace(std::move(paths[index]), std::move(images));
    }
    return objectImages;
}

// A line the host acts on whose argument is malformed would be read as something else
// without a word, so it is refused: the error says what the keyword needs. Any other line
// is kept as it is.
std::optional<std::string> readLine(const std::string &line, const std::string &contentFolder,
                                    const ObjectImages &objectImages, Scene &scene) {
    scene.lines.push_back(line);
    const auto [keyword, kind, argument] = splitKeyword(line);
    const auto expected = expectedArgument(kind);
    if (!expected) {
        return std::nullopt;
    }
    if (argument.empty() || (kind == LineKind::FrameRange && !readFrameRange(argument, scene))) {
        return std::string(keyword) + " needs " + std::string(*expected);
    }
    if (kind == LineKind::FrameRange && framesVisited(scene) > MAX_FRAMES) {
        return std::string(keyword) + " spans " + std::to_string(framesVisited(scene)) +
               " frames, more than " + std::to_string(MAX_FRAMES);
    }
    if (kind == LineKind::Object) {
        const std::string path = resolveReference(argument, contentFolder);
        const auto read = objectImages.find(path);
        auto surfaceImages =
            read != objectImages.end() ? read->second : surfaceImageReferencesOfFile(path);
        for (const auto &reference : surfaceImages) {
            scene.listImage(reference);
        }
        scene.objects.push_back({std::string(argument), LOADED_OBJECT_POINTS,
                                 LOADED_OBJECT_POLYGONS, std::move(surfaceImages)});
    } else if (kind == LineKind::NullObject) {
        scene.objects.push_back({std::string(argument), 0, 0, {}});
    } else if (kind == LineKind::Image) {
        scene.listImage(argument);
    }
    return std::nullopt;
}

bool isRegularFile(const std::string &nativePath) {
    struct stat status {};
    return ::stat(nativePath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Hosts keep a sequence's padding: the frames of bg.tga may be bg001.tga or bg0001.tga, and the
// host numbers them as the files present are padded. A frame written with no more digits than
// its own (bg1234.tga) fits every padding up to its length, so it shows none: taken for three
// digits, it would leave the frames 1 to 999 of bg0001.tga to bg1234.tga missing. Each folder is
// listed once, and only for a sequence whose first frame is not there padded to the fewest.
class SequenceDigits {
public:
    SequenceDigits(const Scene &scene, const std::string &contentFolder)
        : scene_(scene), contentFolder_(contentFolder) {}

    int of(std::string_view reference) {
        const std::filesystem::path sequence =
            resolveReference(sequencePath(reference), contentFolder_);
        const std::string sequenceName = sequence.filename().string();
        if (scene_.lastFrame < scene_.firstFrame || sequenceName.empty()) {
            return DEFAULT_FRAME_DIGITS;
        }
        const std::filesystem::path firstFrame = resolveReference(
            sequencePath(imageAtFrame(reference, scene_.firstFrame)), contentFolder_);
        if (paddingOf(firstFrame.filename().string(), sequenceName) == DEFAULT_FRAME_DIGITS &&
            isRegularFile(firstFrame.string())) {
            return DEFAULT_FRAME_DIGITS;
        }
        std::optional<int> fewest;
        for (const std::string &name : namesIn(sequence.parent_path())) {
            const auto digits = paddingOf(name, sequenceName);
            if (digits && (!fewest || *digits < *fewest) &&
                isRegularFile((sequence.parent_path() / name).string())) {
                fewest = digits;
                if (*fewest == DEFAULT_FRAME_DIGITS) {
                    break;
                }
            }
        }
        return fewest.value_or(DEFAULT_FRAME_DIGITS);
    }

private:
    std::optional<int> paddingOf(const std::string &fileName, const std::string &sequenceName) {
        return framePaddingOf(fileName, sequenceName, scene_.firstFrame, scene_.lastFrame,
                              scene_.frameStep);
    }

    // The names in a folder; none when it cannot be listed. Each folder is listed once and
    // kept: a cache of listings, by folder.
    const std::vector<std::string> &namesIn(const std::filesystem::path &folder) {
        auto [listed, first] = names_.try_emplace(folder.string());
        if (first) {
            std::error_code error;
            for (std::filesystem::directory_iterator entry(folder, error), end;
                 !error && entry != end; entry.increment(error)) {
                listed->second.push_back(entry->path().filename().string());
            }
        }
        return listed->second;
    }

    const Scene &scene_;
    const std::string &contentFolder_;
    std::unordered_map<std::string, std::vector<std::string>> names_;
};

void findSequenceDigits(Scene &scene, const std::string &contentFolder) {
    SequenceDigits digits(scene, contentFolder);
    for (const std::string &image : scene.images) {
        if (image.find(scenegrammar::SEQUENCE_SUFFIX) == std::string::npos) {
            continue;
        }
        if (const int found = digits.of(image); found != DEFAULT_FRAME_DIGITS) {
            scene.sequenceDigits.emplace(image, found);
        }
    }
}

} // namespace

std::string defaultContentFolder(const std::string &nativeScenePath) {
    const auto scene = std::filesystem::absolute(nativeScenePath).lexically_normal();
    return scene.parent_path().parent_path().string();
}

SceneLoad loadSceneFile(const std::string &nativeScenePath,
                        const std::optional<std::string> &nativeContentFolder) {
    const std::optional<std::string> text = readRegularFile(nativeScenePath);
    if (!text) {
        return {std::nullopt,
                "cannot read the scene file " + nativeScenePath + ": " +
                    unreadableReason(nativeScenePath),
                {}};
    }
    const std::string contentFolder =
        nativeContentFolder ? *nativeContentFolder : defaultContentFolder(nativeScenePath);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text->size();) {
        const std::size_t newline = std::min(text->find('\n', start), text->size());
        std::string &line = lines.emplace_back(text->substr(start, newline - start));
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        start = newline + 1;
    }
    const ObjectImages objectImages = readObjectsAhead(lines, contentFolder);
    Scene scene;
    scene.filename = hostPathOf(nativeScenePath);
    scene.name = std::filesystem::path(nativeScenePath).filename().string();
    std::vector<std::string> warnings;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string place = nativeScenePath + ":" + std::to_string(index + 1) + ": ";
        if (const auto problem = readLine(lines[index], contentFolder, objectImages, scene)) {
            return {std::nullopt, place + *problem, {}};
        }
        if (const auto warning = sceneLineWarning(lines[index])) {
            warnings.push_back(place + *warning);
        }
    }
    findSequenceDigits(scene, contentFolder);
    return {std::move(scene), {}, std::move(warnings)};
}

} // namespace standin
