#pragma once

class YBitmap;
class YStream;

// Reads a TGA image: colour-mapped (24- or 32-bit maps of up to 256
// entries) into an indexed bitmap, true-colour and grey of 8, 16, 24 and 32
// bits into a 32-bit one, each raw or run-length encoded, bottom-up or
// top-down. Run-length packets that run past the last pixel are cut there.
// Failures throw YException: "Invalid file contents. No TGA header
// present." and "Invalid file contents. Invalid TGA header." (code 256),
// "TGA image file is corrupt." (code 0) and the stream's short-read error.
// Threads: any; each call keeps its own state.
void ReadTGAImage(YBitmap& bitmap, YStream& stream);
