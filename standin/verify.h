// Checking a loaded scene against a content folder: does every file it names exist there?
#pragma once

#include <string>
#include <vector>

#include "standin/scene.h"

namespace standin {

// One line per reference that does not resolve to an existing file inside the content folder
// (native): every object that is not a null object, every surface image reference of every
// object and every image of the image list; a " (sequence)" reference at every frame of the
// scene's range, anything else once. A reference is relative to the content folder or a host
// absolute path ("Z:\...") that lies inside it; one that leads outside (through "..", or
// elsewhere) is reported as such. Lines look like
//   object "objects\a.zob": not found
//   image "images\clouds003.tga (sequence)" at frame 3: not found
//   surface reference "..\x.tga" of object "objects\a.zob": outside the content folder
// Each line is listed once, in scene order: objects with their surfaces, then the images
// that did not come with an object.
std::vector<std::string> findUnresolvedReferences(const Scene &scene,
                                                  const std::string &nativeContentFolder);

} // namespace standin
