/*
 * Builds a scene in memory and maps its image references to numbered frames and native paths. The
 * builders keep three lists in step: the scene lines, the objects and the distinct images, with
 * one function entering images for all of them. Numbering a frame and recognising the padding of
 * an existing file are inverse operations that must agree on where the digits stand and how a sign
 * is written.
 */
#include "standin/scene/scene.h"

#include <algorithm>
#include <filesystem>

#include "platform/platform.h"
#include "scenegrammar/scene_grammar.h"

namespace standin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The sign does not count towards the width: frame -5 with 3 digits gives "-005". Widening to 64
// bits before negating keeps the lowest 32-bit value from overflowing.
std::string frameNumber(std::int32_t frame, int digits) {
    const bool negative = frame < 0;
    std::string number = std::to_string(negative ? -static_cast<std::int64_t>(frame) : frame);
    const auto width = static_cast<std::size_t>(std::max(digits, 1));
    if (number.size() < width) {
        number.insert(0, width - number.size(), '0');
    }
    return negative ? "-" + number : number;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void Scene::addObject(std::string_view path, const std::vector<std::string> &surfaceImages) {
    lines.push_back(std::string(scenegrammar::LOAD_OBJECT) + " " + std::string(path));
    objects.push_back(
        {std::string(path), LOADED_OBJECT_POINTS, LOADED_OBJECT_POLYGONS, surfaceImages});
    for (const auto &reference : surfaceImages) {
        listImage(reference);
    }
}

void Scene::addNullObject(std::string_view objectName) {
    lines.push_back(std::string(scenegrammar::NULL_OBJECT) + " " + std::string(objectName));
    objects.push_back({std::string(objectName), 0, 0, {}});
}

void Scene::addImage(std::string_view reference, std::string_view keyword) {
    lines.push_back(std::string(keyword) + " " + std::string(reference));
    listImage(reference);
}

void Scene::setFrameRange(std::int32_t first, std::int32_t last, std::int32_t step) {
    lines.push_back(std::string(scenegrammar::FRAME_RANGE) + " " + std::to_string(first) + " " +
                    std::to_string(last) + " " + std::to_string(step));
    firstFrame = first;
    lastFrame = last;
    frameStep = step;
}

void Scene::addLine(std::string_view line) { lines.emplace_back(line); }

void Scene::addObjectWithCounts(std::string_view objectFile, std::int32_t points,
                                std::int32_t polygons) {
    // No line is added, so objects can outnumber the lines that load them.
    objects.push_back({std::string(objectFile), points, polygons, {}});
}

bool Scene::listImage(std::string_view reference) {
    // The comparison is exact, so references differing only in case or slash direction are listed
    // separately.
    if (std::find(images.begin(), images.end(), reference) != images.end()) {
        return false;
    }
    images.emplace_back(reference);
    return true;
}

std::string Scene::imageAt(std::string_view reference, std::int32_t frame) const {
    const auto digits = sequenceDigits.find(reference);
    return imageAtFrame(reference, frame,
                        digits == sequenceDigits.end() ? DEFAULT_FRAME_DIGITS : digits->second);
}

std::string_view sequencePath(std::string_view reference) {
    // Without the suffix, find gives npos and substr returns the whole reference.
    return reference.substr(0, reference.find(scenegrammar::SEQUENCE_SUFFIX));
}

std::string imageAtFrame(std::string_view reference, std::int32_t frame, int digits) {
    const auto suffixAt = reference.find(scenegrammar::SEQUENCE_SUFFIX);
    if (suffixAt == std::string_view::npos) {
        return std::string(reference);
    }
    const std::string_view path = reference.substr(0, suffixAt);
    const std::string_view rest = reference.substr(suffixAt);
    const std::size_t nameStart = path.size() - platform::fileNameOf(path).size();
    auto dot = path.rfind('.');
    // A dot before the file name belongs to a folder, so the number goes at the end: "a.b/clouds"
    // becomes "a.b/clouds001" at frame 1.
    if (dot == std::string_view::npos || dot < nameStart) {
        dot = path.size();
    }
    return std::string(path.substr(0, dot)) + frameNumber(frame, digits) +
           std::string(path.substr(dot)) + std::string(rest);
}

std::optional<int> framePaddingOf(std::string_view fileName, std::string_view sequenceName,
                                  std::int32_t first, std::int32_t last, std::int32_t step) {
    const auto dot = sequenceName.rfind('.');
    const std::string_view stem = sequenceName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : sequenceName.substr(dot);
    // Requiring a longer name leaves at least one character between stem and extension. The two
    // cannot overlap, and number.front() below is valid.
    if (fileName.size() <= stem.size() + extension.size() || !fileName.starts_with(stem) ||
        !fileName.ends_with(extension)) {
        return std::nullopt;
    }
    std::string_view number =
        fileName.substr(stem.size(), fileName.size() - stem.size() - extension.size());
    const bool negative = number.front() == '-';
    if (negative) {
        number.remove_prefix(1);
    }
    const auto length = static_cast<int>(number.size());
    // The length is checked before conversion, so at most 8 digits are accumulated. A lone "-"
    // leaves length 0 and is refused here, which also keeps the later number.front() valid.
    if (length < DEFAULT_FRAME_DIGITS || length > MAX_FRAME_DIGITS ||
        !std::all_of(number.begin(), number.end(), isDigit)) {
        return std::nullopt;
    }
    std::int64_t frame = 0;
    for (const char digit : number) {
        frame = frame * 10 + (digit - '0');
    }
    if (negative && frame == 0) {
        return std::nullopt; // frame 0 is written without a sign
    }
    frame = negative ? -frame : frame;
    // The difference is taken in 64 bits, so a wide range cannot overflow it. For 1 to 10 step 3,
    // frame 7 fits (6 % 3 is 0) and frame 5 does not (4 % 3 is 1).
    if (frame < first || frame > last || (frame - first) % std::max(step, 1) != 0) {
        return std::nullopt;
    }
    if (number.front() != '0') {
        return std::nullopt; // unpadded: it fits every padding up to its length
    }
    return length;
}

std::string resolveReference(std::string_view reference, const std::string &nativeContentFolder) {
    // A drive path ignores the content folder. This must come first, or the path would be joined
    // to the folder as if relative.
    if (hasDrive(reference)) {
        return platform::toNativePath(reference);
    }
    std::string relative(reference);
    if (!relative.empty() && isSeparator(relative.front())) {
        relative.erase(0, 1);
    }
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // With no folder, the result stays relative to the process's working directory.
    if (nativeContentFolder.empty()) {
        return relative;
    }
    if (nativeContentFolder.back() == '/') {
        return nativeContentFolder + relative;
    }
    return nativeContentFolder + "/" + relative;
}

std::string hostPathOf(const std::string &nativePath) {
    // Normalising works on the text alone: "/a/./b/../c" becomes "/a/c" without resolving symbolic
    // links or needing the file to exist.
    const auto absolute = std::filesystem::absolute(nativePath).lexically_normal().string();
    return platform::toHostPath(absolute);
}

} // namespace standin
