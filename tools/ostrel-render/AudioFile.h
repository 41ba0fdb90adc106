#pragma once
#include <string>
#include <vector>

// Audio in memory: one vector of samples per channel, all of one length.
struct AudioBuffer {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;

    int ChannelCount() const { return static_cast<int>(channels.size()); }
    size_t FrameCount() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Reads a WAV file (any sample format libsndfile reads) into floats.
// Throws RenderError with the path and libsndfile's reason.
AudioBuffer ReadWaveFile(const std::string& path);

// Writes 32-bit float WAV, so levels above full scale survive.
// Throws RenderError with the path and libsndfile's reason.
void WriteWaveFile(const std::string& path, const AudioBuffer& audio);
