// The scene services: scene information, items, objects, the image list and the scene save.
// Item and image identifiers are positions in the scene counted from 1, so 0 stays "none".
#include <initializer_list>

#include "platform/platform.h"
#include "standin/host/host.h"

namespace standin {

namespace {

// A literal lives as long as the program, so sceneInfo_ can point at it without owning it.
const char *const kNoScene = "(none)";

// A query is kept as its name and numbers, and told as text only when asked: a scan asks once
// per frame, and a record that stays small keeps the host small however long the scene.
SceneQuery call(const char *name, std::initializer_list<std::intptr_t> arguments) {
    // The count starts at 0 and doubles as the next free slot. The list must fit in the arguments
    // array; the callers here pass at most two.
    SceneQuery query{name, {}, 0};
    for (const auto argument : arguments) {
        query.arguments[query.count++] = argument;
    }
    return query;
}

} // namespace

// Reads only the first count arguments, the ones that were filled in: imageFilename with 2 and 10
// reads "imageFilename(2, 10)", and firstImage reads "firstImage()".
std::string SceneQuery::text() const {
    std::string told = std::string(name) + "(";
    for (std::size_t index = 0; index < count; ++index) {
        told += (index == 0 ? "" : ", ") + std::to_string(arguments[index]);
    }
    return told + ")";
}

std::vector<std::string> Host::sceneQueries() const {
    std::vector<std::string> told;
    told.reserve(sceneQueries_.entries().size());
    for (const SceneQuery &query : sceneQueries_.entries()) {
        told.push_back(query.text());
    }
    return told;
}

// Switches the three call records together by their limit, with 0 for off. Scene saves are noted
// in sceneSaves_ whatever is chosen here.
void Host::recordCalls(bool record) {
    const std::size_t limit = record ? RECORD_LIMIT : 0;
    sceneQueries_.setLimit(limit);
    monitorCalls_.setLimit(limit);
    reportCalls_.setLimit(limit);
}

// The refresh must follow every change of scene_, because sceneInfo_ points into the scene's own
// strings and would otherwise keep pointers to the replaced ones. File names handed out earlier by
// objectFilename do not outlast the old scene either.
void Host::setScene(Scene scene) {
    scene_ = std::move(scene);
    refreshSceneInfo();
}

void Host::clearScene() {
    scene_.reset();
    refreshSceneInfo();
}

// Rewrites the record in place, so a pointer to it from serviceFor shows the new scene without
// another lookup. With no scene it tells the placeholder name and a range of frame 1 to 1 with
// step 1.
void Host::refreshSceneInfo() {
    sceneInfo_ = SceneInfo{};
    sceneInfo_.name = scene_ ? scene_->name.c_str() : kNoScene;
    sceneInfo_.filename = scene_ ? scene_->filename.c_str() : kNoScene;
    sceneInfo_.firstFrame = scene_ ? scene_->firstFrame : 1;
    sceneInfo_.lastFrame = scene_ ? scene_->lastFrame : 1;
    sceneInfo_.frameStep = scene_ ? scene_->frameStep : 1;
}

// Queries are recorded before they are answered, so those that get 0 are recorded too. Only
// objects directly under the root are listed: another type or a parent other than 0 has no first
// item.
ZrItemId Host::firstItem(std::int32_t itemType, ZrItemId parent) {
    sceneQueries_.add(call("firstItem", {itemType, parent}));
    const bool any = scene_ && !scene_->objects.empty();
    return itemType == ZR_ITEM_OBJECT && parent == 0 && any ? 1 : 0;
}

ZrItemId Host::nextItem(ZrItemId item) {
    sceneQueries_.add(call("nextItem", {item}));
    // The last item has no successor, hence >= here where objectOf uses >: with three objects, 2
    // gives 3 and 3 gives 0.
    if (!scene_ || item < 1 || static_cast<std::size_t>(item) >= scene_->objects.size()) {
        return 0;
    }
    return item + 1;
}

namespace {

// Checks the range before turning the identifier into an index: with three objects, 3 reads index
// 2, while 0 and 4 give null. The pointer is good until the scene is changed.
const SceneObject *objectOf(const std::optional<Scene> &scene, ZrItemId item) {
    if (!scene || item < 1 || static_cast<std::size_t>(item) > scene->objects.size()) {
        return nullptr;
    }
    return &scene->objects[static_cast<std::size_t>(item - 1)];
}

} // namespace

const char *Host::objectFilename(ZrItemId item) {
    sceneQueries_.add(call("objectFilename", {item}));
    const SceneObject *object = objectOf(scene_, item);
    return object ? object->filename.c_str() : nullptr;
}

std::int32_t Host::pointCount(ZrItemId item) {
    sceneQueries_.add(call("pointCount", {item}));
    const SceneObject *object = objectOf(scene_, item);
    return object ? object->pointCount : 0;
}

std::int32_t Host::polygonCount(ZrItemId item) {
    sceneQueries_.add(call("polygonCount", {item}));
    const SceneObject *object = objectOf(scene_, item);
    return object ? object->polygonCount : 0;
}

ZrImageId Host::firstImage() {
    sceneQueries_.add(call("firstImage", {}));
    return scene_ && !scene_->images.empty() ? 1 : 0;
}

ZrImageId Host::nextImage(ZrImageId image) {
    sceneQueries_.add(call("nextImage", {image}));
    if (!scene_ || image < 1 || static_cast<std::size_t>(image) >= scene_->images.size()) {
        return 0;
    }
    return image + 1;
}

// The name is computed for the frame, so it is kept in imageAnswer_ to outlive the call. The next
// image that is answered overwrites it, so a caller that needs two names must copy the first.
const char *Host::imageFilename(ZrImageId image, std::int32_t frame) {
    sceneQueries_.add(call("imageFilename", {image, frame}));
    if (!scene_ || image < 1 || static_cast<std::size_t>(image) > scene_->images.size()) {
        return nullptr;
    }
    imageAnswer_ = scene_->imageAt(scene_->images[static_cast<std::size_t>(image - 1)], frame);
    return imageAnswer_.c_str();
}

std::int32_t Host::writeSceneCopy(const char *hostPath) {
    // Every attempt is noted, even one that is about to fail; a null path is noted as empty text.
    sceneSaves_.emplace_back(hostPath ? hostPath : "");
    sceneSaveError_ = 0;
    // Refusals at this point leave the error at 0, so a return of 0 with no error code means that
    // no file was tried.
    if (sceneSaveFails_ || !scene_ || hostPath == nullptr) {
        return 0;
    }
    platform::TextWriter writer;
    if (!writer.open(hostPath)) {
        sceneSaveError_ = writer.failure().error;
        return 0;
    }
    for (const auto &line : scene_->lines) {
        if (!writer.write(line + "\n")) {
            // Leaves only the loop, because close must still run: it reports the failed write and
            // gives the error to keep.
            break;
        }
    }
    // A copy cut short never lands: the writer drops it, and the file stays as it was.
    if (!writer.close()) {
        sceneSaveError_ = writer.failure().error;
        return 0;
    }
    return 1;
}

} // namespace standin
