/*
 * Moves decoded audio, its format fields and its path into the caller's buffer.
 */
#include "editor/media/YAudioFileLoadTarget.h"

#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"

void YAudioFileLoadTarget::Load(const YString& path) {
    YAudioSampleBuffer loaded;
    YAudioFile::Load(loaded, path);
    // The caller's buffer is first touched here, after the load can no longer throw.
    buffer.TakeBlocks(loaded);
    buffer.sampleRate = loaded.sampleRate;
    buffer.bitDepth = loaded.bitDepth;
    buffer.isFloat = loaded.isFloat;
    buffer.amplitudeScale = loaded.amplitudeScale;
    buffer.name = path;
}
