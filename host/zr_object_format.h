/*
 * The host's object file format, as every reader and writer of it spells it. Plain C; compiles
 * as C99 and as C++20.
 *
 * A FORM file: a 12-byte header ("FORM", the 32-bit FORM length, the type "ZROB"), then chunks
 * (a 4-byte ID, a 32-bit size, the data) up to the end of the file. A "SURF" chunk holds a
 * zero-terminated surface name padded to an even length, then sub-chunks (a 4-byte ID, a
 * 16-bit size, the data); "TIMG", "RIMG" and "TALP" sub-chunks hold a zero-terminated image
 * reference. Sizes are big-endian.
 */
#ifndef ZR_OBJECT_FORMAT_H
#define ZR_OBJECT_FORMAT_H

#define ZR_FORM_ID "FORM"
#define ZR_OBJECT_TYPE_ID "ZROB"
#define ZR_SURFACE_ID "SURF"
#define ZR_COLOUR_IMAGE_ID "TIMG"
#define ZR_REFLECTION_IMAGE_ID "RIMG"
#define ZR_ALPHA_IMAGE_ID "TALP"

#define ZR_ID_SIZE 4
#define ZR_FORM_HEADER_SIZE 12
#define ZR_CHUNK_HEADER_SIZE 8
#define ZR_SUB_CHUNK_HEADER_SIZE 6

#endif
