// Checking a loaded scene against a content folder: does every file it names exist there? And
// checking an exported scene against the original it was exported from: are its lines the
// original's, as the export rewrites them, and does it load the same bytes?
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/scene/scene.h"

namespace standin {

// Each reference that does not resolve to an existing file inside the content folder
// (native): every object that is not a null object, every surface image reference of every
// object and every image of the image list; a " (sequence)" reference at every frame of the
// scene's range, anything else once. A reference is relative to the content folder or a host
// absolute path ("Z:\...") that lies inside it; one that leads outside (through "..", a link
// on its way, or elsewhere) is reported as such. Each is listed once, in scene order: objects
// with their surfaces, then the images that did not come with an object.
struct UnresolvedReference {
    std::string kind;      // "object", "image", "surface reference"
    std::string reference; // as the scene names it; a sequence's at its frame
    std::string object;    // the object a surface reference is of; empty for the others
    std::optional<std::int32_t> frame;
    std::string problem; // "not found", "outside the content folder"
    friend bool operator==(const UnresolvedReference &, const UnresolvedReference &) = default;
};
std::vector<UnresolvedReference> findUnresolved(const Scene &scene,
                                                const std::string &nativeContentFolder);
// One reference as a line:
//   object "objects\a.zob": not found
//   image "images\clouds003.tga (sequence)" at frame 3: not found
//   surface reference "..\x.tga" of object "objects\a.zob": outside the content folder
std::string lineOf(const UnresolvedReference &unresolved);

// The file part of an image reference: " (sequence)" and " (clip)" cut off, with anything
// after them, as the exporter cuts them.
std::string referencedFile(std::string reference);

struct OriginalComparison {
    // One line per difference, per file loaded from outside the export and per reference
    // missing in both scenes, in scene order.
    std::vector<std::string> lines;
    std::size_t pairs = 0;
    std::uint64_t bytes = 0; // bytes found equal
    std::size_t differences = 0;
    std::size_t outside = 0; // distinct files the export loads from outside its folder
    std::size_t missingInBoth = 0;

    // A reference missing in both scenes is no difference between them, but the export does not
    // resolve it, so it fails as plain verify fails it.
    bool passed() const { return differences == 0 && outside == 0 && missingInBoth == 0; }
};

// Lines up the exported scene's lines with the original's (as a diff does) and compares them:
// each exported line must be what the scene rewrite writes for its original line, the
// relocated reference aside (see isRewriteOf). A line changed, added or dropped is one
// difference at its place. Each pair of lines that correspond is then compared for what it
// loads, from nativeExportFolder and nativeOriginalContent:
// - an image, a sequence at every frame of the original's range, a still or a clip once;
// - an object: its header must be the export's, its chunks equal except the relocated surface
//   image references,
// - and the images those references name, in pairs, a sequence at every frame.
// The same two files are compared once, at their first place. Files are read in blocks, never
// whole. A pair whose files both are missing is missing in both, not a difference (the
// comparison does not pass, for the export's reference does not resolve); one missing on one
// side is a difference. Every file the export names is checked on its real path (links resolved):
// one outside the export folder is reported. Lines look like
//   line 4: "NullObject Pivod" (original "NullObject Pivot")
//   line 4 of the original "NullObject Pivot": not in the export
//   line 5: image "images\demo\sky.tga" (original "Images/sky.tga"): differs at byte 19
//   line 2: object "objects\a.zob" (original "Objects/a.zob"): chunk 2 ("PNTS") differs at byte 4
//   line 2: object "objects\a.zob", surface "Skin" TIMG "images\c002.tga (sequence)" at frame 2
//     (original "Images/c002.tga (sequence)"): missing in the export
//   line 8: image "images\gone.tga" (original "Images/gone.tga"): missing in both
OriginalComparison compareWithOriginal(const Scene &exported, const std::string &nativeExportFolder,
                                       const Scene &original,
                                       const std::string &nativeOriginalContent);

// "Compared 12 pairs, 34567 bytes: 0 differences, 0 files loaded from outside the export,
// 1 missing in both".
std::string summaryOf(const OriginalComparison &comparison);

} // namespace standin
