#pragma once
#include <cstdint>

class YAudioSampleBuffer;
class YStream;

// Decodes a FLAC stream from the stream's position into buffer: its
// channels, rate and bit depth from the stream, at most maxLength frames
// (none when maxLength <= 0; a longer stream is cut there). 16- and 24-bit
// samples come back divided by 2^(b-1) - 3, the inverse of WriteFLACStream;
// samples of the other depths (8 to 32 bits) by 2^(b-1). Throws (code 0)
// "Error allocating FLAC decoder.", "Error initializing FLAC decoder." or
// "Could not load FLAC file." (a stream that does not open with the "fLaC"
// marker after any ID3v2 tags, damaged or no FLAC data, frames of another
// depth than the header's or below 8 bits, a failing stream, or no memory
// for the samples); the buffer then holds nothing.
void ReadFLACStream(YAudioSampleBuffer& buffer, YStream& stream, int64_t maxLength);

// Encodes buffer as a FLAC stream at compression level 8 with its channels
// and rate: 16-bit samples (values x 32765) when its bit depth is below 24,
// else 24-bit samples (values x 8388605); values past full scale are held
// there and NaN is written as 0. A stream that cannot seek (a YException)
// keeps the header as first written. Throws (code 0) "Error allocating FLAC
// encoder.", "Error initializing FLAC encoder.", "Error encoding FLAC
// stream." or "Error finishing FLAC stream." (a failing stream fails its step).
void WriteFLACStream(const YAudioSampleBuffer& buffer, YStream& stream);
