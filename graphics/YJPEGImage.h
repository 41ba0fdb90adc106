#pragma once

class YBitmap;
class YStream;

// Decodes a JPEG image from the stream's position into a 32-bit bitmap with
// every alpha byte 255. Grey and colour images are converted to RGB by
// libjpeg; four-component (CMYK) images are refused. Failures throw
// "Error loading JPEG file - <libjpeg's message>" (code 0); an exception of
// the stream itself passes on unchanged after the decompressor is destroyed.
// A file cut off after its first block is not an error: the library warns
// and finishes with what it has.
// Threads: any; each call keeps its own state.
void ReadJPEGImage(YBitmap& bitmap, YStream& stream);
