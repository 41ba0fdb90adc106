#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YAnalyzerInput.h"
#include "graphics/YBitmap.h"
#include "gui/displays/YAnalyzerGraph.h"
#include "runtime/YLock.h"

// The recent history of one spectrum as a scrolling image: a pixel row per
// analysis frame, coloured by level through the analyzer's five-colour
// palette, the newest row at the bottom. Frames are copied into a pool of
// pending blocks as they arrive; a paint moves them into the ring of rows,
// renders each new row into a 64-row strip bitmap and blits the strips.
// Threads: OnNewSpectrum on the audio thread, inside the input's lock: it
// only tries the sonogram's lock (a miss drops the frame), never allocates
// and never throws. Everything else on the GUI thread; the pool is
// allocated there when the history is first sized.
class Sonogram : public YAnalyzerGraph, public YSpectrumListener {
public:
    static constexpr int32_t kStripRows = 64;
    static constexpr int32_t kMaxPending = 256;
    static constexpr uint32_t kDefaultPalette[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u,
                                                    0xFFFFFFFFu};

    Sonogram();
    ~Sonogram() override;

    // Registers with the input (and is unregistered from it at the end).
    void Listen(YAnalyzerInput& input);
    void StopListening() noexcept;

    void OnNewSpectrum(YAnalyzerInput& input) noexcept override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    // The sonogram has no display spectrum of its own to show, so it never
    // raises the analyzer's peak.
    void ApplyDisplayChain() override {}
    void NormalizeSpectrum() override {}
    // Silence; the analyzer's sonogram reads its input. Called on the audio
    // thread: must not allocate or throw.
    void GetSpectrum(float* out) override;
    float UpdateSpectrum() override { return 0; }

    // Renders history row into its strip line for the editor's plot.
    void CreateBitmap(YGraphEditor& editor, int32_t row);
    void ResizeHistory(int32_t rows, bool shrink);
    void ResizeStrips(int32_t count, bool shrink);
    void ClearHistory();

    int32_t GetHistoryLength() const noexcept { return historyLength.load(std::memory_order_relaxed); }
    int32_t GetWriteIndex() const noexcept { return writeIndex; }
    int32_t GetStripCount() const noexcept { return int32_t(strips.size()); }
    const YBitmap& GetStrip(int32_t index) const { return *strips[size_t(index)]; }
    const float* GetRow(int32_t row) const { return history[size_t(row)].get(); }
    // Frames lost to a full pending list or a busy lock.
    uint64_t GetDroppedFrames() const noexcept { return droppedFrames.load(std::memory_order_relaxed); }
    const uint32_t* GetPalette() const noexcept;

private:
    struct RenderCache {
        double slope = 0, gain = 0, minWidth = 0, maxWidth = 0, viewStart = 0, viewEnd = 0, floordB = 0;
        int32_t width = 0;
        uint32_t palette[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    };
    bool UpdateCache(YGraphEditor& editor, int32_t height);

    std::vector<std::unique_ptr<float[]>> history;
    std::atomic<int32_t> historyLength{0};
    int32_t writeIndex = 0;
    int32_t renderIndex = 0;
    // Rows written since the last render.
    int32_t rowsToRender = 0;
    std::vector<std::unique_ptr<YBitmap>> strips;
    YCriticalSection lock;
    // Under lock.
    std::vector<std::unique_ptr<float[]>> pending;
    int32_t pendingCount = 0;
    std::atomic<uint64_t> droppedFrames{0};
    RenderCache cache;
    std::vector<YAnalyzerInput*> inputs;
};

// The analyzer's sonogram: the display spectrum of its input's source with
// the view's deharmonizing.
class YAnalyzerSonogram : public Sonogram {
public:
    YAnalyzerInput* input = nullptr;
    int32_t sourceIndex = 0;

    void GetSpectrum(float* out) override;
};
