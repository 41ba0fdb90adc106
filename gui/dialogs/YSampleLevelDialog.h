#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/YString.h"
#include "graphics/YWaveform.h"
#include "gui/core/YControl.h"
#include "gui/graph/YGraphMarker.h"
#include "gui/graph/YSampleGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "parameters/YValue.h"

class YEnvelope;
class YEnvelopeGraph;
class YGraphEditor;
class YKnob;

// Decoded audio as the level window holds it: one array per channel.
struct YLevelAudio {
    std::vector<std::vector<float>> channels;
    double sampleRate = 48000;
    YString name;
    int32_t Length() const noexcept { return channels.empty() ? 0 : int32_t(channels[0].size()); }
};

// Stand-in: the dialogs' audio-loading service (file selection window and
// decoding in the media room) takes this place when it lands. Until then the
// window loads fileStandInPath through the installed loader, which fills
// the audio or throws YException with the reason.
using YLevelAudioLoader = std::function<void(const std::string& path, YLevelAudio& into)>;

// The envelope menu's "Convert audio level into graph" window: an audio file
// shown with a Start and an End mark, and the envelope rebuilt at once as one
// point per Detail seconds between them, at the peak of the first channel
// over that interval, the loudest interval at MaxY.
// Threads: the GUI thread.
class YSampleLevelDialog : public YControl {
public:
    YSampleLevelDialog(YControl* parent, YEnvelopeGraph& target);
    ~YSampleLevelDialog() override;

    void OnLoadFile();
    void OnSettingsChanged();
    void BuildEnvelope();
    void UpdateAfterLoad();

    // The levels of samples[start .. end) (seconds, held to the audio) every
    // detail seconds, as (x, y) over the envelope's ranges. The step is at
    // least one sample and grows until the points fit maxPoints.
    static std::vector<std::pair<double, double>> Levels(const float* samples, int32_t length, double rate,
                                                         double start, double end, double detail, double minX,
                                                         double maxX, double minY, double maxY,
                                                         int32_t maxPoints);

    static YLevelAudioLoader& Loader() noexcept;

    // A time mark in seconds over the audio's duration.
    class TimeMark : public YGraphMarkerX {
    public:
        void GetRange(double& minimumX, double& maximumX, double& minimumY, double& maximumY) override;
        YString GetValueText(double v) const override { return YString::FromReal(v, 3); }
        double duration = 1;
    };

    YEnvelopeGraph* Target;
    YSampleGraph SampleGraph;
    YGraphEditor* GraphEditor = nullptr;
    YLevelAudio Buffer;
    TimeMark StartMark, EndMark;
    YScaleMarksHolder MarksX;
    YScaleMarks MarksY;
    YString FileName;
    double StartTime = 0, EndTime = 1;
    YValue Detail;
    YKnob* DetailKnob = nullptr;
    std::string fileStandInPath;

private:
    void OnMarkChanged(YControlRecord*) { OnSettingsChanged(); }
    void OnKnobChanged(YControlRecord*) { OnSettingsChanged(); }
    void AttachSample();

    std::vector<const float*> channelPointers;
    YSampleChannels sampleChannels;
};
