#pragma once
#include <cstdint>

#include "core/YString.h"

class YBitmap;
class YStream;

// The framework's image container: a 36-byte header ("YIMG", width, height,
// alpha frame height, type, two section lengths, two reserved words), then
// type 0: zlib-compressed pixel words; type 1: a JPEG file; type 2: a JPEG
// section followed by a zlib-compressed alpha plane, optionally stored as
// differences against its first frame. The product's embedded images are
// such containers.
// Threads: any; each call works on what it is given.

// Reads a container into a 32-bit bitmap. Throws "YIMG file is corrupt.",
// "Unknown YIMG file type. Please update the software.", the stream's
// short-read error, the zlib stream's and the JPEG reader's errors. A type 2
// JPEG section of another size than the header's is refused as corrupt.
void ReadYIMGImage(YBitmap& bitmap, YStream& stream);
// Reads and checks only the header; sets the size fields, no pixels.
void ReadYIMGSize(YBitmap& bitmap, YStream& stream);
// Writes the bitmap as a type 0 container (lossless pixel words), which the
// reader above takes back unchanged.
void WriteYIMGImage(const YBitmap& bitmap, YStream& stream);
// Loads a PNG, YIMG or JPEG file by its extension, anything else (and what
// its own reader refused) as TGA; throws "Could not load image \"<path>\".".
void LoadImageFile(YBitmap& bitmap, const YString& path);
// Undoes a frame delta over all four bytes: each frame of frameHeight rows
// was stored as the difference from the decoded frame above it.
void DecodePixelFrameDeltas(YBitmap& bitmap, int32_t frameHeight);
// Reads an alpha plane (width x height bytes) and undoes its difference
// against the first frame.
void ReadAlphaFrameDeltas(YBitmap& bitmap, int32_t frameHeight, YStream& stream);
