#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/YString.h"
#include "editor/YSystemPresetClipboard.h"
#include "gui/core/YControl.h"
#include "gui/graph/YGraphMarker.h"
#include "gui/graph/YSampleGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "media/YAudioSampleBuffer.h"
#include "parameters/YShapeParameter.h"
#include "parameters/YValue.h"
#include "plugin/generator/YSignalGenerator.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

class YButton;
class YEdit;
class YGraphEditor;
class YKnob;
class YPresetsBar;
class YPresetWindowHolder;
class YSignalGenerator;
class YSwitcher;

// The harmonics generator's detection mode: 0 "Quick", 1 "Accurate by
// detection", 2 "Accurate by pitch". A name is found without regard to case;
// an empty or unknown one means 2.
class YDetectionModeValue : public YChoiceValue {
public:
    static constexpr int32_t kDefault = 2;

    explicit YDetectionModeValue(int32_t& variable);

    // The base attributes, then "default" (a name) sets the default and the
    // value, "value" (a name) the value, and the default too without a
    // "default".
    void LoadAttributes(YXMLItem& item) override;
    bool ParseDisplayText(const YString& text) override;
    double DisplayTextToNormalized(const YString& text) const override;
    // The name of index rint(3x - 0.5), held to 0..2.
    YString NormalizedToDisplayText(double x) const override;
    // The index of a name; kDefault for an empty or unknown one.
    static int32_t IndexOfName(const YString& text);
};

// The "Harmonics generator" tool window of a signal generator editor: the
// generator's seed and timbre settings, the post-processor of the
// harmonics, and the sample analyzer that takes harmonics from one period of
// an audio file, with presets of type "YOscillator_HarmonicGenerator". Every
// change re-renders the generator's spectrum and ends in the window's change
// event, which the editor turns into its own update. The analyzer's
// controls show only while a sample is loaded (Sample ratio also while
// analysed harmonics are stored).
// Threads: the GUI thread.
class YHarmonicsGeneratorWindow : public YControl, public YPresetClient {
public:
    static constexpr const char* kPresetType = "YOscillator_HarmonicGenerator";
    // A stored sample path is read only when it names a regular file of at
    // most this many bytes.
    static constexpr int64_t kMaxStoredSampleBytes = int64_t(256) << 20;

    // A window owned by editor's root window, on generator's settings; a
    // stored sample path is loaded when it names a readable file.
    YHarmonicsGeneratorWindow(YSignalGenerator& generator, YControl& editor);
    ~YHarmonicsGeneratorWindow() override;

    // Renders the spectrum, posts the generator's change event, commits when
    // asked, shows the analyzer's log and period, and ends in ExecuteOnChange.
    void Regenerate(bool commit);
    // The analyzer controls' visibility from the loaded sample, then a new layout.
    void UpdateAnalyzerState();

    void OnSettingChanged();
    void OnNewSeed();
    void OnAnalysisChanged();
    // "Load file": the file window, then TakeSample.
    void OnLoadFile();
    // A sample that loaded becomes the analysed one and its path
    // "SampleFilePath"; Regenerate, then UpdateAnalyzerState. The
    // harmonics stay until the next analysis.
    void TakeSample(YAudioSampleBuffer& loaded);

    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override;
    bool LoadPreset(YXMLItem& preset) override;
    void RandomizeSettings() override;

    bool IsSampleLoaded() const noexcept;

    YKnob* SampleRatioKnob = nullptr;
    YKnob* AveragingKnob = nullptr;
    YSwitcher* DetectionSwitcher = nullptr;
    YControl* DetectionLabel = nullptr;
    YButton* SeedButton = nullptr;
    YButton* LoadButton = nullptr;
    YButton* CloseButton = nullptr;
    YEdit* Log = nullptr;
    YGraphEditor* SampleEditor = nullptr;
    YGraphEditor* PeriodEditor = nullptr;
    YSampleGraph SampleGraph, PeriodGraph;
    YGraphMarkerX PositionMark;
    YScaleMarks Marks;
    YAudioSampleBuffer Analysis, Period;
    YPresetManager Presets;
    std::unique_ptr<YPresetsBar> PresetsBar;

private:
    void Build();
    YKnob* AddSettingKnob(YControl& panel, const char* caption, const char* id, double& variable, double min,
                          double max, double reset, bool percent, const char* help);
    void OnKnobChanged(YControlRecord* record);
    void OnAnalysisControl(YControlRecord*) { OnAnalysisChanged(); }
    void OnRefreshRequested(YShapeChangeRecord*) { Refresh(); }
    // The stored "SampleFilePath" into the analysis buffer when it names a
    // regular file under the size cap and loads; else the buffer is freed
    // (a missing or damaged file is no error here).
    void LoadStoredSample();
    void ShowBuffer(YSampleGraph& graph, const YAudioSampleBuffer& buffer, YSampleChannels& channels);

    YSignalGenerator& generator;
    YControl& editor;
    YDetectionModeValue detectionValue;
    YSystemPresetClipboard clipboard;
    std::unique_ptr<YPresetWindowHolder> presetWindow;
    const float* analysisChannels[8] = {};
    const float* periodChannels[1] = {};
    YSampleChannels analysisView, periodView;
    // Each knob with the generator's event of its setting.
    std::vector<std::pair<const YControl*, YEvent<YGeneratorSettingRecord>*>> settingEvents;
};
