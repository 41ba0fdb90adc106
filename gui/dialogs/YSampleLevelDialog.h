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
struct YGraphEditorRecord;
class YKnob;

// Decoded audio as the level window holds it: one array per channel.
struct YLevelAudio {
    std::vector<std::vector<float>> channels;
    double sampleRate = 48000;
    YString name;
    int32_t Length() const noexcept { return channels.empty() ? 0 : int32_t(channels[0].size()); }
};

// Decodes an audio file into the level window's form, or throws YException
// with the reason; the audio files library installs it (without one no file
// loads). The file itself is chosen in the file selection window.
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

    // Asks for a file in the file selection window and shows it; a file
    // that does not load is reported and changes nothing.
    void OnLoadFile();
    // Shows the file at path; throws the reader's YException and then
    // changes nothing.
    void LoadFile(const YString& path);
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

private:
    void OnMarkChanged(YControlRecord*) { OnSettingsChanged(); }
    void OnKnobChanged(YControlRecord*) { OnSettingsChanged(); }
    void AttachSample();
    // Time marks over the duration, their main steps chosen for the plot's
    // width; refilled only when either changed.
    void FillTimeMarks(double duration);
    void OnBeforePaint(YGraphEditorRecord* record);
    static void Decode(const YString& path, YLevelAudio& into);
    void TakeAudio(YLevelAudio& loaded);

    double timeMarksDuration = -1, timeMarksInterval = 0;
    std::vector<const float*> channelPointers;
    YSampleChannels sampleChannels;
};
