#pragma once
#include <lilv/lilv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The LV2 plug-ins of the system, found through lilv, and the host features
// the compared plug-ins ask for: URID mapping, options with the block
// lengths and the rate, and bounded block lengths. One per process.
class LV2World {
public:
    LV2World(double sampleRate, int32_t maxBlock);
    ~LV2World();
    LV2World(const LV2World&) = delete;
    LV2World& operator=(const LV2World&) = delete;

    LilvWorld* World() const noexcept { return world; }
    const LilvPlugin* Find(const std::string& uri) const;
    uint32_t Map(const char* uri);
    const LV2_Feature* const* Features() const noexcept { return featureList.data(); }
    double SampleRate() const noexcept { return rate; }
    int32_t MaxBlock() const noexcept { return maxBlock; }

private:
    struct Hooks;
    LilvWorld* world = nullptr;
    double rate;
    int32_t maxBlock;
    int32_t minBlock = 1;
    std::vector<std::string> uris;
    std::unique_ptr<Hooks> hooks;
    std::vector<const LV2_Feature*> featureList;
};

// One instance of an LV2 plug-in run as a black box, as a host runs it: its
// first two audio inputs that are not a side-chain take the left and right
// channel, its first two such outputs give them back; every other port gets
// a buffer of its own (silence in, scratch out, empty atom sequences), every
// control input its default unless settings name it by symbol. Throws
// std::runtime_error when the plug-in is missing or cannot be instantiated.
class LV2Peer {
public:
    LV2Peer(LV2World& world, const std::string& uri,
            const std::vector<std::pair<std::string, float>>& settings = {});
    ~LV2Peer();
    LV2Peer(const LV2Peer&) = delete;
    LV2Peer& operator=(const LV2Peer&) = delete;

    // One block: copies the input in, runs the plug-in, leaves the output in
    // Output(c). n is at most the world's largest block.
    void Process(const float* left, const float* right, int32_t n);
    const float* Output(int32_t channel) const noexcept { return outputs[size_t(channel)]; }
    const std::string& Name() const noexcept { return name; }

private:
    void ResetAtomOutputs() noexcept;

    LilvInstance* instance = nullptr;
    std::string name;
    std::vector<std::vector<float>> audio;
    std::vector<float> controls;
    std::vector<std::vector<uint8_t>> atomIn, atomOut;
    uint32_t chunkType = 0;
    float* inputs[2] = {};
    float* outputs[2] = {};
};
