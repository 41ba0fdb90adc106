#pragma once
#include <cstdint>

#include "core/YString.h"

class YAudioSampleBuffer;
class YStream;
struct YWaveChunks;

// Audio files into sample buffers: WAV, AIFF and AIFC, YAF, FLAC and MP3
// readers on any stream, the FLAC writer, and the loader that picks a reader
// for a file. Malformed content throws YException code 256 with a message
// that starts "Invalid file contents. "; a damaged file never allocates
// more than its real size allows. The readers leave the buffer owning its
// blocks (empty after a failure).
// Threads: any, one buffer and stream per thread.
class YAudioFile {
public:
    // Picks the reader by the file name's extension, or probes the readers
    // in turn for extensions it does not know; throws "Unknown audio
    // format {0}." or, for a probed file without samples, "Empty audio file.".
    static void Load(YAudioSampleBuffer& buffer, const YString& path);
    // Samples, then the custom chunks (whose errors are dropped).
    static void LoadWAV(YAudioSampleBuffer& buffer, const YString& path);
    static void LoadAIFF(YAudioSampleBuffer& buffer, const YString& path);
    static void LoadYAF(YAudioSampleBuffer& buffer, const YString& path);
    static void LoadFLAC(YAudioSampleBuffer& buffer, const YString& path, int32_t frameLimit);
    static void LoadMP3(YAudioSampleBuffer& buffer, const YString& path);

    // Integer PCM of 8 to 64 bits and IEEE float of 32 or 64 bits.
    static void ReadWAV(YAudioSampleBuffer& buffer, YStream& stream);
    // Every chunk but "fmt " and "data" up to 1 MiB each, from the start.
    static void ReadWAVChunks(YWaveChunks& chunks, YStream& stream);
    // Big-endian AIFF, AIFC uncompressed, "sowt" (little-endian) and
    // "fl32"/"fl64" (floating point).
    static void ReadAIFF(YAudioSampleBuffer& buffer, YStream& stream);
    // The framework's own 32-bit container with a common scale.
    static void ReadYAF(YAudioSampleBuffer& buffer, YStream& stream);
    // Through libFLAC; 1 to 8 channels of 8 to 32 bits at 11000 to 9999999
    // Hz; its errors have code 0 ("Could not load FLAC file."). A stream
    // longer than frameLimit frames fails.
    static void ReadFLAC(YAudioSampleBuffer& buffer, YStream& stream, int32_t frameLimit);
    // 16-bit (bit depth below 24) or 24-bit FLAC at compression level 8.
    static void WriteFLAC(const YAudioSampleBuffer& buffer, YStream& stream);
    // Through libmad, after the ID3v2 tags at the start; an empty stream
    // gives an empty buffer, one without a frame in its first mebibyte
    // after the tags throws "Invalid file contents. No MPEG audio frame
    // found.", and a mebibyte without a frame later ends the sound there.
    static void ReadMP3(YAudioSampleBuffer& buffer, YStream& stream);

    // Interleaved native-order PCM into the buffer's channels: startFrame 0
    // or less reallocates the buffer to the frames the bytes hold; a later
    // start writes into the frames already there. extraChannels samples
    // after the written ones in each frame are skipped. Throws "Invalid
    // source bitrate." for depths other than 8, 16, 24, 32 and 64.
    static void ConvertPCM(YAudioSampleBuffer& buffer, const uint8_t* data, int32_t byteCount,
                           int32_t bitsPerSample, int32_t channels, bool isFloat, int32_t extraChannels,
                           int32_t startFrame);

    // ConvertPCM into the frames from frame on, never reallocating: for
    // readers that convert in blocks. The buffer must hold the frames.
    static void ConvertPCMInto(YAudioSampleBuffer& buffer, const uint8_t* data, int64_t byteCount,
                               int32_t bitsPerSample, int32_t channels, bool isFloat, int32_t extraChannels,
                               int64_t frame);

    // The program's sample folder: <install prefix>/share/OstrelCompressor/Samples.
    static YString GetDefaultSampleFolder();
};
