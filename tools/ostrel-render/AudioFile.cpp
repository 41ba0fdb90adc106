/*
 * Moves whole WAV files between disc and memory through libsndfile, a limited number of frames at
 * a time. On disc the samples are interleaved and in memory they are split by channel, so each
 * direction reorders them through a scratch buffer. Reading and writing hold the handle in the
 * same guard, and failures come out as RenderError.
 */
#include "AudioFile.h"

#include <algorithm>

#include <sndfile.h>

#include "RenderOptions.h"

namespace {

// Closes the file on every path out.
struct SoundFile {
    // Null means there is nothing to close: the open failed, or the writer has taken the handle
    // back to close it itself.
    SNDFILE* file = nullptr;
    ~SoundFile() {
        if (file) sf_close(file);
    }
};

constexpr sf_count_t framesPerPass = 8192;

} // namespace

AudioBuffer ReadWaveFile(const std::string& path) {
    SF_INFO info{};
    SoundFile sound;
    sound.file = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound.file) throw RenderError("cannot read \"" + path + "\": " + sf_strerror(nullptr));
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV &&
        (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAVEX)
        throw RenderError("\"" + path + "\" is not a WAV file");
    if (info.channels < 1 || info.samplerate < 1)
        throw RenderError("\"" + path + "\" has no channels or no sample rate");

    AudioBuffer audio;
    audio.sampleRate = info.samplerate;
    audio.channels.resize(static_cast<size_t>(info.channels));
    // The frame count from the header only sizes the reservation; the loop below sets the length
    // by what it really reads.
    for (auto& channel : audio.channels)
        channel.reserve(static_cast<size_t>(info.frames > 0 ? info.frames : 0));
    // One pass of interleaved samples: in a stereo file, frame 2 of channel 1 sits at index 2 * 2
    // + 1 = 5.
    std::vector<float> interleaved(static_cast<size_t>(framesPerPass * info.channels));
    for (;;) {
        sf_count_t frames = sf_readf_float(sound.file, interleaved.data(), framesPerPass);
        if (frames <= 0) break;
        for (sf_count_t frame = 0; frame < frames; ++frame)
            for (int c = 0; c < info.channels; ++c)
                audio.channels[static_cast<size_t>(c)].push_back(
                    interleaved[static_cast<size_t>(frame * info.channels + c)]);
    }
    // sf_readf_float gives 0 at the end of the file and on failure alike, so this check tells a
    // complete read from a broken one.
    if (sf_error(sound.file) != SF_ERR_NO_ERROR)
        throw RenderError("cannot read \"" + path + "\": " + sf_strerror(sound.file));
    return audio;
}

// Every channel must be as long as the first, whose size sets the frame count.
void WriteWaveFile(const std::string& path, const AudioBuffer& audio) {
    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = audio.ChannelCount();
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SoundFile sound;
    sound.file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sound.file) throw RenderError("cannot write \"" + path + "\": " + sf_strerror(nullptr));

    const size_t channels = audio.channels.size();
    std::vector<float> interleaved(static_cast<size_t>(framesPerPass) * channels);
    for (size_t start = 0; start < audio.FrameCount(); start += framesPerPass) {
        size_t frames = std::min<size_t>(framesPerPass, audio.FrameCount() - start);
        for (size_t frame = 0; frame < frames; ++frame)
            for (size_t c = 0; c < channels; ++c)
                interleaved[frame * channels + c] = audio.channels[c][start + frame];
        if (sf_writef_float(sound.file, interleaved.data(), static_cast<sf_count_t>(frames)) !=
            static_cast<sf_count_t>(frames))
            throw RenderError("cannot write \"" + path + "\": " + sf_strerror(sound.file));
    }
    // Closing writes the header's sizes; a full disc shows up here.
    SNDFILE* file = sound.file;
    // Emptied before the close, or the guard would close the handle a second time.
    sound.file = nullptr;
    if (sf_close(file) != 0) throw RenderError("cannot finish \"" + path + "\"");
}
