#pragma once
#include <cstdint>

#include "core/YString.h"
#include "graphics/YBitmap.h"
#include "graphics/YWaveform.h"
#include "gui/graph/YBitmapThreadProcessor.h"
#include "gui/graph/YGraph.h"

// An audio sample shown as a picture of exactly the plot's size: the
// waveform of the visible frames, recomputed only after a change (a new
// sample, a layout or a view change) and stretched over the plot at every
// paint, optionally with the sample's duration. The sample is given as its
// channels and rate (the media room's sample buffers hand them out); the
// graph does not own them.
// Threads: the GUI thread.
class YSampleGraph : public YGraph {
public:
    static constexpr uint8_t kVertical = 0x01, kStale = 0x02, kAnalysis = 0x04, kShowDuration = 0x08;

    YSampleGraph() { alphaFactor = 0.75f; }

    // Shows a sample (null: none); the next paint computes the picture.
    void SetSample(const YSampleChannels* channels, double rate);
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    void OnViewChanged(YGraphEditor&) override { options |= kStale; }
    // Computes the picture when it is stale or the plot changed size.
    void UpdatePicture(YGraphEditor& editor, YDrawer& drawer);
    // "s.mmm" of the length; empty for an empty sample or a rate of 0 or below.
    static YString DurationText(int64_t frames, double rate);

    const YSampleChannels* sample = nullptr;
    double sampleRate = 0;
    YBitmap picture;
    YBitmap* currentPicture = &picture;
    uint8_t options = kStale;
    double levelFloor = -140.0, secondLevelBound = 0.0;
    int32_t durationFont = 4;
    // 0: sample values -1..1 fill the value range; others pass the window
    // unchanged and choose the waveform painter's scale.
    int32_t mode = 0;
    // -1: every channel.
    int32_t channel = -1;
    // The frames the last picture shows (first > last: none).
    int32_t firstFrame = 0, lastFrame = -1;
    // The spectrogram renderer of the analysis picture.
    YBitmapThreadProcessor analysis;
};
