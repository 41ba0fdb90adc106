#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YSpectralSplitter.h"

// The spectral splitters of a multiband plug-in, one per input bus.
// Threads: the set-up path; the splitters themselves run on the audio thread.
class YSpectralSplitterList {
public:
    // Appends new splitters or, with truncate, deletes those beyond count.
    void SetCount(int32_t count, bool truncate = true);
    // Deletes every splitter and frees the storage.
    void Clear() noexcept;

    int32_t Count() const noexcept { return int32_t(splitters.size()); }
    YSpectralSplitter& operator[](int32_t i) noexcept { return *splitters[std::size_t(i)]; }

private:
    std::vector<std::unique_ptr<YSpectralSplitter>> splitters;
};
