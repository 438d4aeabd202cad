#include "standin/verify/verify.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "host/zr_services.h"
#include "standin/verify/verify_paths.h"

namespace standin {

namespace {

namespace fs = std::filesystem;

class Checker {
public:
    Checker(const Scene &scene, const std::string &contentFolder)
        : scene_(scene), content_(folderPath(contentFolder)),
          realContent_(realPaths_.of(content_)) {}

    // A reference checked again (an object loaded twice, a surface image of an object file
    // loaded twice) gives the same lines: each is listed once. Lines of two different checks
    // never match, so a repeat is all that needs looking up, and each frame is listed as found.
    void check(const std::string &kind, const std::string &reference, const std::string &object) {
        if (!checked_.emplace(kind, reference, object).second) {
            return;
        }
        if (reference.find(ZR_SEQUENCE_SUFFIX) == std::string::npos) {
            report({kind, reference, object, std::nullopt, {}});
            return;
        }
        const std::int32_t step = std::max(scene_.frameStep, 1);
        for (std::int64_t frame = scene_.firstFrame; frame <= scene_.lastFrame; frame += step) {
            const auto f = static_cast<std::int32_t>(frame);
            report({kind, scene_.imageAt(reference, f), object, f, {}});
        }
    }

    std::vector<UnresolvedReference> found() && { return std::move(found_); }

private:
    // Why the reference does not resolve, or none when it does. Inside the content folder as
    // written and as the host would open it, links followed: a link may lead anywhere.
    std::optional<std::string> problemWith(const std::string &reference) {
        const fs::path file =
            fs::absolute(resolveReference(referencedFile(reference), content_.string()))
                .lexically_normal();
        if (!liesInside(file, content_) || !liesInside(realPaths_.of(file), realContent_)) {
            return "outside the content folder";
        }
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            return "not found";
        }
        return std::nullopt;
    }

    void report(UnresolvedReference unresolved) {
        const auto problem = problemWith(unresolved.reference);
        if (!problem) {
            return;
        }
        unresolved.problem = *problem;
        found_.push_back(std::move(unresolved));
    }

    const Scene &scene_;
    RealPaths realPaths_;
    const fs::path content_;
    const fs::path realContent_;
    std::set<std::tuple<std::string, std::string, std::string>> checked_;
    std::vector<UnresolvedReference> found_;
};

} // namespace

std::string referencedFile(std::string reference) {
    if (const auto at = reference.find(ZR_SEQUENCE_SUFFIX); at != std::string::npos) {
        reference.erase(at);
    }
    if (const auto at = reference.find(ZR_CLIP_SUFFIX); at != std::string::npos) {
        reference.erase(at);
    }
    return reference;
}

std::vector<UnresolvedReference> findUnresolved(const Scene &scene,
                                                const std::string &nativeContentFolder) {
    Checker checker(scene, nativeContentFolder);
    for (const auto &object : scene.objects) {
        const bool nullObject = ZR_IS_NULL_OBJECT(object.pointCount, object.polygonCount);
        if (!nullObject) {
            checker.check("object", object.filename, {});
        }
        for (const auto &reference : object.surfaceImages) {
            checker.check("surface reference", reference, object.filename);
        }
    }
    // Images that came with an object's surfaces were checked with it.
    std::unordered_set<std::string_view> fromSurface;
    for (const auto &object : scene.objects) {
        fromSurface.insert(object.surfaceImages.begin(), object.surfaceImages.end());
    }
    for (const auto &image : scene.images) {
        if (!fromSurface.contains(image)) {
            checker.check("image", image, {});
        }
    }
    return std::move(checker).found();
}

std::string lineOf(const UnresolvedReference &unresolved) {
    std::string line = unresolved.kind + " \"" + unresolved.reference + "\"";
    if (!unresolved.object.empty()) {
        line += " of object \"" + unresolved.object + "\"";
    }
    if (unresolved.frame) {
        line += " at frame " + std::to_string(*unresolved.frame);
    }
    return line + ": " + unresolved.problem;
}

} // namespace standin
