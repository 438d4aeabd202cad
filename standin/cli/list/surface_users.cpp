/*
 * Inverts the scene's object-to-image references in two passes. The first resolves the surface
 * references of the scene's objects to host sources and gathers the objects under them; the second
 * walks the plan's image set and looks up the source of each node there. The lookup key stays a
 * host path in both passes, and the native form is made only for the strings handed back.
 */
#include "standin/cli/list/surface_users.h"

#include <algorithm>

#include "exporter/core/file_set.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"
#include "standin/scene/scene.h"

namespace zrhost {

namespace {

using exporter::FileKind;

// What a reference names without " (sequence)" or " (clip)": a sequence's frames are found
// from the source of that name.
std::string_view withoutSuffix(std::string_view reference) {
    // At most one suffix is cut. The result is a view into the caller's text, so it must not
    // outlive it.
    for (const std::string_view suffix : {exporter::SEQUENCE_SUFFIX, exporter::CLIP_SUFFIX}) {
        if (reference.ends_with(suffix)) {
            return reference.substr(0, reference.size() - suffix.size());
        }
    }
    return reference;
}

void addOnce(std::vector<std::string> &names, const std::string &name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

} // namespace

std::map<std::string, std::vector<std::string>> surfaceUsers(const exporter::ExportJob &plan,
                                                             const standin::Scene &scene) {
    // By the host source a surface reference resolves to (a sequence's own, for its frames).
    std::map<std::string, std::vector<std::string>> usersBySource;
    for (const auto &object : scene.objects) {
        const std::string objectSource = platform::toNativePath(
            exporter::resolveSourcePath(FileKind::Object, object.filename, plan.paths));
        for (const auto &reference : object.surfaceImages) {
            // "wood.tga" and "wood.tga (sequence)" on one object land on the same key, hence the
            // check for duplicates.
            addOnce(usersBySource[exporter::resolveSourcePath(
                        FileKind::Image, withoutSuffix(reference), plan.paths)],
                    objectSource);
        }
    }
    std::map<std::string, std::vector<std::string>> users;
    exporter::forEachInOrder(plan.plan.imageSet.get(), [&](const exporter::FileNode &node) {
        // An order past the end of imageSequences is not used as an index; such a node is looked
        // up by its own source path.
        const bool frame =
            node.sequenceOrder != exporter::NOT_A_FRAME &&
            static_cast<std::size_t>(node.sequenceOrder) < plan.plan.imageSequences.size();
        const std::string &source =
            frame ? plan.plan.imageSequences[static_cast<std::size_t>(node.sequenceOrder)].source
                  : node.sourcePath;
        if (const auto found = usersBySource.find(source); found != usersBySource.end()) {
            users[platform::toNativePath(node.sourcePath)] = found->second;
        }
    });
    return users;
}

} // namespace zrhost
