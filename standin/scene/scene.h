// The stand-in host's scene: the objects, the image list, the frame range and the scene file's
// lines as they were loaded. zrhost reads it from a scene file; tests build it in code with the
// same calls the reader uses, so both serve the modules alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/zr_scene_format.h"

namespace standin {

// Points and polygons the host reports for an object loaded from a file, whatever the file
// holds (or when it is missing): an ordinary, not a null, object.
inline constexpr std::int32_t LOADED_OBJECT_POINTS = 4;
inline constexpr std::int32_t LOADED_OBJECT_POLYGONS = 1;

struct SceneObject {
    std::string filename; // as the scene names it: a path, or a null object's name
    std::int32_t pointCount = LOADED_OBJECT_POINTS;
    std::int32_t polygonCount = LOADED_OBJECT_POLYGONS;
    std::vector<std::string> surfaceImages; // its surfaces' image references, in file order
};

class Scene {
public:
    // SceneInfo.name and SceneInfo.filename. filename is a host path ("Z:\scenes\a.zrs");
    // "(none)", "(unnamed)" or a path whose file name is empty means no scene to the modules.
    std::string name;
    std::string filename;

    std::int32_t firstFrame = 1;
    std::int32_t lastFrame = 1;
    std::int32_t frameStep = 1;

    // Every line of the scene as loaded, in order; writeSceneCopy writes exactly these.
    std::vector<std::string> lines;

    std::vector<SceneObject> objects;
    // Distinct image references in order of first appearance, suffix included:
    // "Images/sky.tga", "Images/clouds.tga (sequence)", "Clips/intro.avi (clip)".
    std::vector<std::string> images;
    // The digits of a sequence's frame numbers, by its reference, where they are not
    // DEFAULT_FRAME_DIGITS: the host keeps the padding of the files present (loadSceneFile).
    std::map<std::string, int, std::less<>> sequenceDigits;

    // The path of image `reference` at `frame`, numbered with its sequence's digits.
    std::string imageAt(std::string_view reference, std::int32_t frame) const;

    // Builders. Each appends the scene line it stands for to `lines`, as the reader keeps it.
    // "LoadObject PATH": an ordinary object; surfaceImages are the image references its
    // surfaces hold (they enter the image list, as the host loads them with the object).
    void addObject(std::string_view path, const std::vector<std::string> &surfaceImages = {});
    // "NullObject NAME": 0 points, 0 polygons, file name NAME (objectName).
    void addNullObject(std::string_view objectName);
    // "BGImage PATH" (or keyword "TextureImage"): an image, unless the reference is listed.
    void addImage(std::string_view reference, std::string_view keyword = ZR_BG_IMAGE_KEYWORD);
    // "FrameRange FIRST LAST STEP".
    void setFrameRange(std::int32_t first, std::int32_t last, std::int32_t step = 1);
    // Any other line, kept as it is.
    void addLine(std::string_view line);

    // An object with exactly these counts and no scene line of its own (for the null-object
    // rule: 1 point 0 polygons, 1 and 1, 2 and 0, ...).
    void addObjectWithCounts(std::string_view objectFile, std::int32_t points,
                             std::int32_t polygons);
    // Enters a reference into the image list without a scene line; false when already listed.
    bool listImage(std::string_view reference);
};

// The digits of a sequence's frame numbers when no file gives others.
inline constexpr int DEFAULT_FRAME_DIGITS = 3;
// The most digits a sequence's padding is looked for with.
inline constexpr int MAX_FRAME_DIGITS = 8;

// The path of image `reference` at `frame`. A " (sequence)" reference names its first frame's
// file without the number: "Images/clouds.tga (sequence)" is "Images/clouds001.tga (sequence)"
// at frame 1, "Images/clouds1234.tga (sequence)" at frame 1234 (at least `digits` digits, the
// number before the extension; "Images/clouds0001.tga (sequence)" with 4). Anything else,
// " (clip)" included, is the same at every frame.
std::string imageAtFrame(std::string_view reference, std::int32_t frame,
                         int digits = DEFAULT_FRAME_DIGITS);

// The file part of a sequence reference, " (sequence)" and what follows cut off.
std::string_view sequencePath(std::string_view reference);

// The digits a file's frame number is padded to: when fileName is the file of a frame of the
// range in the sequence named sequenceName (its first frame's file name without the number),
// written with more digits than the frame has, from DEFAULT_FRAME_DIGITS to MAX_FRAME_DIGITS
// ("bg0001.tga" of "bg.tga": frame 1, 4 digits). None for any other name: a frame written with
// no more digits than its own ("bg1234.tga" fits any padding up to 4, so it shows none), one
// out of the range (a step below 1 counts as 1), or no frame at all.
std::optional<int> framePaddingOf(std::string_view fileName, std::string_view sequenceName,
                                  std::int32_t first, std::int32_t last, std::int32_t step);

struct SceneLoad {
    // None when the scene file cannot be read, or when a line the host acts on is malformed
    // (a keyword without its argument, a FrameRange that is not whole numbers).
    std::optional<Scene> scene;
    std::string error; // why, naming the file
    // Likely mistakes in lines that were kept anyway, each "FILE:LINE: what looks wrong".
    std::vector<std::string> warnings;
};

// Reads a scene file (native path). Objects are read with their surface image references
// from contentFolder (native; default: the parent of the scene file's folder): a relative
// reference lies in the content folder, "X:\..." or "X:/..." is a host absolute path. A
// missing or malformed object file is still an ordinary object. The scene's filename is the
// scene file's host path, its name the file name. A sequence's digits are the fewest that a file
// of its frames in the content folder is padded to (framePaddingOf), DEFAULT_FRAME_DIGITS when
// none is.
SceneLoad loadSceneFile(const std::string &nativeScenePath,
                        const std::optional<std::string> &nativeContentFolder = std::nullopt);

// The content folder a scene file implies: the parent of its folder (native, absolute).
std::string defaultContentFolder(const std::string &nativeScenePath);

// Native path of a reference as the host stores it: "X:\a\b" or "X:/a/b" is absolute (the
// drive maps to the native root); anything else is relative to contentFolder (one leading
// separator dropped; backslashes become '/').
std::string resolveReference(std::string_view reference, const std::string &nativeContentFolder);

// "/a/b" as the host reports it: "Z:\a\b". A relative native path is made absolute first.
std::string hostPathOf(const std::string &nativePath);

} // namespace standin
