/*
 * The host's scene file, as every reader and writer of it spells it, and the notice that tells
 * the user a run completed. Plain C; compiles as C99 and as C++20.
 *
 * A scene file is lines of text. A line the host acts on begins with a keyword, then a blank and
 * the keyword's argument; every other line is kept as it is. An image reference may end with a
 * suffix that tells its kind: a numbered sequence (named by its first frame's file without the
 * number) or a video clip.
 */
#ifndef ZR_SCENE_FORMAT_H
#define ZR_SCENE_FORMAT_H

/* "LoadObject PATH": an object file. */
#define ZR_LOAD_OBJECT_KEYWORD "LoadObject"
/* "NullObject NAME": an object with no geometry and no file. */
#define ZR_NULL_OBJECT_KEYWORD "NullObject"
/* "BGImage PATH", "TextureImage PATH": an image. */
#define ZR_BG_IMAGE_KEYWORD "BGImage"
#define ZR_TEXTURE_IMAGE_KEYWORD "TextureImage"
/* "FrameRange FIRST LAST [STEP]": the frames of the scene. */
#define ZR_FRAME_RANGE_KEYWORD "FrameRange"
/* "Plugin DESCRIPTION NUMBER NAME": a plug-in the scene uses. */
#define ZR_PLUGIN_KEYWORD "Plugin"

/* What ends an image reference of a numbered sequence, and of a video clip. */
#define ZR_SEQUENCE_SUFFIX " (sequence)"
#define ZR_CLIP_SUFFIX " (clip)"

/* The notice that ends a run with nothing to report. */
#define ZR_COMPLETION_NOTICE "Processing Complete"

#endif
