/*
 * Reads and writes FLAC through the stream functions, adding limits on length, channel count and
 * sample rate when reading.
 */
#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YFLACStream.h"

void YAudioFile::ReadFLAC(YAudioSampleBuffer& buffer, YStream& stream, int32_t frameLimit) {
    // One frame past the limit tells a longer stream from one that fits.
    ReadFLACStream(buffer, stream, int64_t(frameLimit) + 1);
    const int32_t channels = buffer.GetChannelCount();
    if (buffer.GetLength() > frameLimit || channels < 1 || channels > 8 || buffer.sampleRate < 11000 ||
        buffer.sampleRate > 9999999) {
        // Freed before the throw, so a refused sound does not stay in the buffer.
        buffer.Free();
        ThrowYException(YString::Static("Could not load FLAC file."), YException::kGeneral);
    }
}

void YAudioFile::WriteFLAC(const YAudioSampleBuffer& buffer, YStream& stream) {
    WriteFLACStream(buffer, stream);
}
