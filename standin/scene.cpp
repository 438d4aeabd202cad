/*
 * Builds up a scene in memory and turns image and object references into paths. A builder that
 * stands for a scene line records that line first, then updates the objects, the images or the
 * frame range. Image references go through one duplicate check, so the builders leave the image
 * list distinct. The path functions below work on text alone and touch no scene.
 */
#include "standin/scene.h"

#include <algorithm>
#include <filesystem>

#include "host/zr_services.h"
#include "platform/platform.h"

namespace standin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool hasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The sign is set aside while padding, so zeros go between it and the digits: 7 gives "007" and -5
// gives "-005".
std::string frameNumber(std::int32_t frame) {
    const bool negative = frame < 0;
    // Widened to 64 bits before negating, since the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    std::string digits = std::to_string(negative ? -static_cast<std::int64_t>(frame) : frame);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

} // namespace

void Scene::addObject(std::string_view path, const std::vector<std::string> &surfaceImages) {
    lines.push_back("LoadObject " + std::string(path));
    objects.push_back(
        {std::string(path), LOADED_OBJECT_POINTS, LOADED_OBJECT_POLYGONS, surfaceImages});
    for (const auto &reference : surfaceImages) {
        listImage(reference);
    }
}

void Scene::addNullObject(std::string_view objectName) {
    lines.push_back("NullObject " + std::string(objectName));
    objects.push_back({std::string(objectName), 0, 0, {}});
}

void Scene::addImage(std::string_view reference, std::string_view keyword) {
    lines.push_back(std::string(keyword) + " " + std::string(reference));
    listImage(reference);
}

void Scene::setFrameRange(std::int32_t first, std::int32_t last, std::int32_t step) {
    lines.push_back("FrameRange " + std::to_string(first) + " " + std::to_string(last) + " " +
                    std::to_string(step));
    firstFrame = first;
    lastFrame = last;
    frameStep = step;
}

void Scene::addLine(std::string_view line) { lines.emplace_back(line); }

void Scene::addObjectWithCounts(std::string_view objectFile, std::int32_t points,
                                std::int32_t polygons) {
    objects.push_back({std::string(objectFile), points, polygons, {}});
}

// Compares the exact text, so references that differ only in case or slash direction are listed
// separately.
bool Scene::listImage(std::string_view reference) {
    if (std::find(images.begin(), images.end(), reference) != images.end()) {
        return false;
    }
    images.emplace_back(reference);
    return true;
}

std::string imageAtFrame(std::string_view reference, std::int32_t frame) {
    const auto suffixAt = reference.find(ZR_SEQUENCE_SUFFIX);
    if (suffixAt == std::string_view::npos) {
        return std::string(reference);
    }
    const std::string_view path = reference.substr(0, suffixAt);
    const std::string_view rest = reference.substr(suffixAt);
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (isSeparator(path[i]) || (i == 1 && hasDrive(path))) {
            nameStart = i + 1;
        }
    }
    // A dot marks an extension only inside the file name. In "Images.v2/clouds (sequence)" the
    // last dot is at 6 but the name starts at 10, so frame 7 gives "Images.v2/clouds007
    // (sequence)".
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < nameStart) {
        dot = path.size();
    }
    return std::string(path.substr(0, dot)) + frameNumber(frame) + std::string(path.substr(dot)) +
           std::string(rest);
}

std::string resolveReference(std::string_view reference, const std::string &nativeContentFolder) {
    if (hasDrive(reference)) {
        return platform::toNativePath(reference);
    }
    std::string relative(reference);
    if (!relative.empty() && isSeparator(relative.front())) {
        relative.erase(0, 1);
    }
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Handled before back(), which must not be called on an empty string; the result then stays
    // relative.
    if (nativeContentFolder.empty()) {
        return relative;
    }
    if (nativeContentFolder.back() == '/') {
        return nativeContentFolder + relative;
    }
    return nativeContentFolder + "/" + relative;
}

std::string hostPathOf(const std::string &nativePath) {
    // Normalising works on the text, so "." and ".." vanish without the file having to exist and
    // symbolic links are not followed.
    const auto absolute = std::filesystem::absolute(nativePath).lexically_normal().string();
    return platform::toHostPath(absolute);
}

} // namespace standin
