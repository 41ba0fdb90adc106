#pragma once
#include <cstdint>

#include "core/YString.h"

class YBitmap;
class YStream;

// PNG images through libpng, on any stream. Reading replaces the bitmap:
// true colour and grey with alpha give a 32-bit bitmap, palette and grey an
// indexed one (grey as the 256-level ramp). Writing gives 8-bit RGBA, or a palette image for an indexed
// bitmap (with tRNS only when an entry is not opaque). Failures throw
// YException: "Error loading a PNG file." for damaged data; an exception of
// the stream itself passes on unchanged. The library's structures are
// destroyed on every path.
// A grey image with a transparent level (tRNS) gives a 32-bit bitmap with
// that level transparent.
// Threads: any; each call keeps its own state.
void ReadPNGImage(YBitmap& bitmap, YStream& stream);
// The width and height the image's header declares, read without the image
// data (the chunks before it are checked); throws as ReadPNGImage does.
void ReadPNGImageSize(YStream& stream, uint32_t& width, uint32_t& height);
void WritePNGImage(const YBitmap& bitmap, YStream& stream);
void LoadPNGFile(YBitmap& bitmap, const YString& path);
void SaveBitmapAsPNG(const YBitmap& bitmap, const YString& path);
