#pragma once
#include "core/YString.h"
#include "gui/dialogs/YFileSelectionWindow.h"

class YAudioSampleBuffer;

// The sample buffer side of LoadAudioFileWithDialog: the file is read into a
// buffer of its own and taken over only when it loaded, so a damaged file
// leaves the caller's samples as they were.
// Threads: the GUI thread (the caller's buffer must not be in use elsewhere).
class YAudioFileLoadTarget : public YAudioFileTarget {
public:
    explicit YAudioFileLoadTarget(YAudioSampleBuffer& buffer) noexcept : buffer(buffer) {}
    // Throws the reader's YException and then changes nothing. The
    // buffer's name becomes the path.
    void Load(const YString& path) override;

private:
    YAudioSampleBuffer& buffer;
};
