// What one scene line means to the exporter's scene rewrite and to the host, line by line, so an
// exported scene can be held against the original it was written from.
#pragma once

#include <string_view>

namespace standin {

// True when exported is what the scene rewrite writes for the original line, the relocated
// reference aside. The rewrite's normalisations are the only changes allowed: a line of blanks
// is written empty; a line whose keyword begins with "BGImage" or "TextureImage" and has an
// argument is written as that keyword, one blank, a reference and the original's " (sequence)"
// or " (clip)" (so it keeps its kind, and loses any text after the suffix); one whose keyword
// begins with "LoadObject" is written as the keyword, one blank and a reference, without a
// suffix. A reference holds no suffix but one the original held before the suffix it was cut at
// (the file name of "c.tga (clip) (sequence)" is "c.tga (clip)"). Every other line, and any line
// the rewrite left as it was, is equal to the original.
bool isRewriteOf(std::string_view exported, std::string_view original);

// What the host loads for a line: after any leading blanks (skipped as the rewrite skips them),
// a keyword up to the next blank, exactly "LoadObject", "BGImage" or "TextureImage", followed by
// blanks and a reference (which keeps its suffix).
struct LineLoad {
    enum class Kind { Nothing, Object, Image };
    Kind kind = Kind::Nothing;
    std::string_view reference;
};
LineLoad loadOf(std::string_view line);

} // namespace standin
