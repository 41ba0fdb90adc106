/*
 * Runs the tool window that edits a generator's harmonic settings and turns edits into a new
 * spectrum. The controls refer straight to fields of generator.editedSpectrum and
 * generator.sampleAnalysis, so a value is already stored when its handler runs. The handlers meet
 * in Regenerate, which renders, marks the generator as changed, optionally commits, and notifies
 * listeners. A loaded sample is held in Analysis and its extracted period in Period;
 * UpdateAnalyzerState shows or hides the analyzer controls to match.
 */
#include "editor/generator/YHarmonicsGeneratorWindow.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "core/YRandom.h"
#include "editor/media/YAudioFileLoadTarget.h"
#include "editor/presets/YPresetWindow.h"
#include "editor/presets/YPresetsBar.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"
#include "media/YAudioFile.h"
#include "media/YGeneratorSample.h"
#include "parameters/YValueScale.h"
#include "plugin/generator/YSignalGenerator.h"

namespace {

constexpr int32_t kHarmonicsCaptionNormal = 2;
constexpr int32_t kHarmonicsCaptionSmall = 1;
// The position in this list is the mode's index, and the same texts serve for display and for
// parsing. Reordering changes what a stored index means, and rewording makes older texts fall back
// to the default.
const char* const kDetectionModeNames[3] = {"Quick", "Accurate by detection", "Accurate by pitch"};
// YChoiceValue is given the address of this pointer rather than of the array, hence a named object
// with static lifetime.
const char* const* const kDetectionModeList = kDetectionModeNames;

// The window is created under the module's context control; an editor without a module serves as
// the context itself.
YControl* HarmonicsWindowContext(YControl& editor) {
    YWindowsModule* module = editor.GetModule();
    return module ? module->GetContextControl() : &editor;
}

YLabelRef HarmonicsLabel(const char* text) {
    return YLabelRef(YString::FromUtf8(text), YControlConstants::kSingleLineText);
}

YPanel* HarmonicsPanel(YControl* parent, const char* id, const char* caption, const char* help) {
    auto* panel = new YPanel(parent, YString::FromUtf8(id), true);
    panel->SetCaption(YString::FromUtf8(caption), kHarmonicsCaptionNormal);
    panel->SetHelp(YString::FromUtf8(help));
    return panel;
}

} // namespace

// Works on the caller's variable through the cell instead of a copy, so variable has to outlive
// this value.
YDetectionModeValue::YDetectionModeValue(int32_t& variable)
    : YChoiceValue(YValueCell<int32_t>::Refer(variable), &kDetectionModeList, 3) {
    SetDefaultIndex(kDefault);
    Clamp();
}

// Never reports failure: a text that matches no name gives kDefault. ParseDisplayText and
// DisplayTextToNormalized inherit this, so a mistyped mode selects the default instead of being
// rejected.
int32_t YDetectionModeValue::IndexOfName(const YString& text) {
    static YKeywordTable<3> names(kDetectionModeNames);
    const int32_t found = names.Find(text);
    return found < 0 ? kDefault : found;
}

// Reads the modes by name after the base class has read its part. "default" sets both the default
// and the current mode, then "value" overrides the current one; a lone "value" also becomes the
// default. With default "Quick" and value "Accurate by pitch" the default is index 0 and the
// current mode 2; with only that value both are 2.
void YDetectionModeValue::LoadAttributes(YXMLItem& item) {
    YChoiceValue::LoadAttributes(item);
    const YHashedString defaultKey("default"), valueKey("value");
    const bool hasDefault = item.HasAttribute(defaultKey);
    if (hasDefault) {
        const int32_t index = IndexOfName(item.GetAttribute().GetString());
        SetDefaultIndex(index);
        SelectStep(index);
    }
    // GetAttribute takes no key and refers to the attribute found last, so each HasAttribute call
    // has to stay directly before the read that belongs to it.
    if (item.HasAttribute(valueKey)) {
        const int32_t index = IndexOfName(item.GetAttribute().GetString());
        if (!hasDefault) SetDefaultIndex(index);
        SelectStep(index);
    }
}

YString YDetectionModeValue::NormalizedToDisplayText(double x) const {
    // Splits 0..1 into three equal parts: 0.3 gives rint(0.4) = 0, 0.5 gives 1 and 0.7 gives
    // rint(1.6) = 2. At x = 1 the 2.5 rounds to the even 2, and the clamp below catches values
    // outside the range. Non-finite input is replaced first because converting it to an integer
    // would be undefined.
    const double index = std::isfinite(x) ? std::rint(3 * x - 0.5) : kDefault;
    return YString::FromUtf8(kDetectionModeNames[int32_t(std::clamp(index, 0.0, 2.0))]);
}

bool YDetectionModeValue::ParseDisplayText(const YString& text) {
    return SelectStep(IndexOfName(text));
}

double YDetectionModeValue::DisplayTextToNormalized(const YString& text) const {
    // Three modes lie at 0, 0.5 and 1, which NormalizedToDisplayText maps back to the same names.
    return IndexOfName(text) / 2.0;
}

YHarmonicsGeneratorWindow::YHarmonicsGeneratorWindow(YSignalGenerator& edited, YControl& owner)
    : YControl(HarmonicsWindowContext(owner), YString::Static("SignalGenerator_Harmonics_Generator")),
      generator(edited), editor(owner), detectionValue(edited.sampleAnalysis.detectionMode) {
    // An owner flagged ContextRecord gives no owner window; otherwise the window belongs to the
    // owner's root.
    YControl* ownerWindow = !owner.Has(YControlFlag::ContextRecord) ? owner.GetRoot() : nullptr;
    OpenWindow(ownerWindow, YString::Static("Harmonics generator"), true, {0, 0}, {1, 1}, false);
    Clear(YControlFlag::SaveSubControlState);
    // The mark refers to the stored position itself, so dragging it edits the generator's setting
    // without a copy to keep in step. The mark and the scale are set up before Build hands their
    // addresses to the sample graph's editor.
    PositionMark.value = &generator.sampleAnalysis.position;
    PositionMark.showLabel = false;
    PositionMark.readoutWhileDragging = true;
    PositionMark.colourIndex = 2;
    PositionMark.alphaFactor = 0.9f;
    Marks.SetIntegerRange(-100, 100, 50);
    Build();
}

YHarmonicsGeneratorWindow::~YHarmonicsGeneratorWindow() {
    // The generator is only referenced and can live longer than this window, so its event must not
    // keep a handler into a destroyed object.
    generator.refreshRequested.Disconnect(this);
    PositionMark.changeEvent.Disconnect(this);
    // The bar goes before the window holder that ConnectPresetsWindow tied to it.
    PresetsBar.reset();
    presetWindow.reset();
    // The graphs are members: their editors (children) forget them first.
    if (SampleEditor) {
        SampleEditor->ForgetGraph(&SampleGraph);
        SampleEditor->ForgetGraph(&PositionMark);
        // Marks is a member too, and both graph editors hold its address.
        SampleEditor->marksY = nullptr;
    }
    if (PeriodEditor) {
        PeriodEditor->ForgetGraph(&PeriodGraph);
        PeriodEditor->marksY = nullptr;
    }
}

YKnob* YHarmonicsGeneratorWindow::AddSettingKnob(YControl& panel, const char* caption, const char* id,
                                                 double& variable, double min, double max, double reset,
                                                 bool percent, const char* help) {
    // A stored value may lie anywhere; the knob shows its own range.
    variable = std::isfinite(variable) ? std::clamp(variable, min, max) : reset;
    YValue* value = percent ? new YPercentValue(YValueCell<double>::Refer(variable), min, max)
                            : new YValue(YValueCell<double>::Refer(variable), min, max, "{0.1}x");
    value->SetDefault(reset);
    // Both increments scale with the range: -1..1 gives 0.0005 and 0.005, and 1..256 gives 0.06375
    // and 0.6375.
    value->SetIncrements((max - min) * 0.00025, (max - min) * 0.0025);
    YKnob* knob = YKnob::Create(&panel, YString::FromUtf8(caption), YString::FromUtf8(id), value, true);
    knob->SetHelp(YString::FromUtf8(help));
    return knob;
}

void YHarmonicsGeneratorWindow::Build() {
    SetCaptionType(kHarmonicsCaptionNormal);
    SetHelp(YString::FromUtf8(
        "<name>Harmonics generator</name> is a powerful tool, that can generate various harmonics-based "
        "timbres and even analyze a sample file and extract harmonics from it."));
    // The tool window stays; Close only hides it.
    CloseButton = AddCloseButton([this] { HideWindow(); });

    Presets.SetPresetType(this, YString::Static(kPresetType), YString());
    PresetsBar = std::make_unique<YPresetsBar>(Presets, clipboard);
    YPresetManager& collection = Presets;
    // The collection reports a number; zero means that no random settings came about, and the bar
    // gets false.
    PresetsBar->generateRandomSettings = [&collection](YControl&) {
        return collection.GenerateRandomSettings() != 0;
    };
    PresetsBar->CreateRandomButton(*this, true, true);
    PresetsBar->CreatePresetsBar(*this, 1, true, true);
    PresetsBar->CreateClipboardBar(*this);
    presetWindow = std::make_unique<YPresetWindowHolder>();
    ConnectPresetsWindow(*PresetsBar, Presets, *presetWindow);

    // The knobs below keep references to single fields of this spectrum, so editedSpectrum has to
    // stay at its address while the window exists. Assigning to its fields is fine, replacing the
    // object is not.
    YHarmonicSpectrum& s = generator.editedSpectrum;
    auto* top = new YSideLayout(this, 2);
    YPanel* generatorPanel = HarmonicsPanel(
        this, "Generator", "Generator",
        "<name>Generator panel</name> contains parameters of the harmonics generator. By changing any of the "
        "parameters, the harmonics are changed, however only <reference>Random seed</reference> button "
        "changes the structure completely. The other parameters can be used to tweak the results.");
    top->Add(*generatorPanel);
    auto* generatorGrid = new YGridLayout(generatorPanel, 4);
    // One percent knob: its caption and id, the edited field with range and reset value, and the
    // generator event that reports this setting alone. The event may be null; the knob then still
    // regenerates the harmonics.
    struct KnobRow {
        const char *caption, *id;
        double* variable;
        double min, max, reset;
        YEvent<YGeneratorSettingRecord>* event;
        const char* help;
    };
    // Creates the knobs in row order, which is also their order in the grid. Each is wired to the
    // shared OnKnobChanged, and the pair put in settingEvents is how that handler later finds the
    // event belonging to the knob that moved.
    auto addKnobs = [&](YControl& panel, YGridLayout& grid, std::initializer_list<KnobRow> rows) {
        for (const KnobRow& row : rows) {
            YKnob* knob = AddSettingKnob(panel, row.caption, row.id, *row.variable, row.min, row.max,
                                         row.reset, true, row.help);
            knob->controlEvents[kChangeEvent].ConnectMethod(this, &YHarmonicsGeneratorWindow::OnKnobChanged);
            if (row.event) settingEvents.emplace_back(knob, row.event);
            grid.Add(*knob);
        }
    };
    addKnobs(
        *generatorPanel, *generatorGrid,
        {{"Harmonicity", "Harmonicity", &s.harmonicity, -1, 1, 0.5, &generator.harmonicityChanged,
          "<name>Harmonicity</name> controls the ratio between natural harmonics and those which sound "
          "disharmonic (despite the title \"harmonics\"). Assuming that the 1st harmonic is the fundamental, "
          "2nd harmonic is 1 octave above, 4th is 2 octaves above, both can be considered very natural. 3rd "
          "harmonic is 1 octave and a 5th above the fundamental, and is still pretty harmonic, but less than "
          "the octaves. 5th harmonic is 2 octaves and a major 3rd above the fundamental. Such a tone may "
          "sound very disharmonic, in minor scales for example. Higher harmonics are often very disharmonic "
          "and produce typical ringing timbres. <p>When harmonicity parameter is set to 100%, only octaves "
          "are allowed. By lowering the value more and more disharmonics are created and with 0% all "
          "frequencies are allowed. For values below 0% disharmonics are preferred, hence you can expect "
          "more ringing timbres."},
         {"Slope", "Slope", &s.slope, -1, 1, -0.5, &generator.slopeChanged,
          "<name>Slope</name> defines the amount of higher harmonics compared to lower ones. When 0%, the "
          "higher harmonics have the same levels as lower ones. Typically you use values below 0%, which "
          "attenuates the higher harmonics making the resulting sound darker. Similarly values above 0% make "
          "the sound brighter."},
         {"Fullness", "Fullness", &s.fullness, 0, 1, 0.5, &generator.fullnessChanged,
          "<name>Fullness</name> controls the number of generated harmonics. With values around 0% the "
          "resulting timbers will contain only a few harmonics making the sound clear. Higher values "
          "increase "
          "number of harmonics making the timbre rich."},
         {"Fundamental", "FundamentalMinimum", &s.fundamentalMinimum, 0, 1, 0.75,
          &generator.fundamentalMinimumChanged,
          "<name>Fundamental</name> controls the minimum level of the fundamental (the 1st harmonic). Most "
          "sounds have a very strong fundamental as it carries the pitch."}});
    SeedButton = YButton::ConstructWithHandler(
        generatorPanel, YString::Static("NewSeed"), HarmonicsLabel("Random seed"),
        std::make_shared<std::function<void()>>([this] { OnNewSeed(); }));
    SeedButton->SetHelp(YString::FromUtf8("<name>Random seed</name> button generates a new series of "
                                          "harmonics. Pressing this button will create a whole new timbre."));
    (new YSideLayout(generatorPanel, 3))->Add(*SeedButton);

    YPanel* post = HarmonicsPanel(
        this, "PostProcessor", "Post-processor",
        "<name>Post-processor panel</name> contains parameters of the harmonics post-processor. The "
        "generator and sample analyzer first create a series of harmonics, the timbre. These harmonics are "
        "mixed depending on the <reference>Sample ratio</reference> parameter. After that the post-processor "
        "is engaged, which can further transform the harmonics in several ways.");
    top->Add(*post);
    auto* postGrid = new YGridLayout(post, 4);
    addKnobs(*post, *postGrid,
             {{"Sharpen", "Sharpen", &s.sharpen, -1, 1, 0, &generator.sharpenChanged,
               "<name>Sharpen</name> is a sort of soft compression/expanding unit. Values below 0% decrease "
               "the level of quiet harmonics, while values above 0% increase their level."},
              {"Noise", "Noise", &s.noise, 0, 1, 0, &generator.noiseChanged,
               "<name>Noise</name> defines amount of noise added to the timbre. Noise can make the results "
               "dirty providing much richer timbres."},
              {"Clean", "Clean", &s.clean, 0, 1, 0, &generator.cleanChanged,
               "<name>Clean</name> controls the threshold of a gate. It basically attenuates or removes "
               "harmonics below this level making the output cleaner."},
              {"Compress", "Compress", &s.compress, 0, 1, 0, &generator.compressChanged,
               "<name>Compress</name> reduces the dynamic range of the harmonics by increasing levels of the "
               "quiet ones, but keeping the levels of the loud ones."},
              {"Harmonize", "Harmonize", &s.harmonize, 0, 1, 0, &generator.harmonizeChanged,
               "<name>Harmonize</name> creates additional higher harmonics from existing ones. This is "
               "especially useful to transform rich dirty disharmonic timbres into similarly rich but more "
               "harmonic timbres."}});

    YPanel* analyzer = HarmonicsPanel(
        this, "SampleAnalyzer", "Sample analyzer",
        "<name>Sample analyzer panel</name> contains parameters of the sample analyzer. If there is no "
        "sample "
        "loaded, the sample analyzer is turned off. The analyzer takes the selected sample and a position "
        "within it, analyses one period of the signal waveform and produces the output set of harmonics. You "
        "can then combine these harmonics with the output of the generator using <reference>Sample "
        "ratio</reference> parameter.<p>The sample itself is not store with the plugin settings. Instead the "
        "path to the target sample file is stored along with the analyzed harmonics. If the sample file is "
        "not available, you cannot modify the analysis parameters and the last analyzed harmonics are used. "
        "This means that you actually don't need to have the sample file available on the computer on which "
        "you are using the settings.");
    SetClientLayoutControl(analyzer);
    auto* analyzerGrid = new YGridLayout(analyzer, 6);
    // Wired by hand like the rows above, but kept in a member because UpdateAnalyzerState toggles
    // its visibility by a rule different from that of the other analyzer controls.
    SampleRatioKnob = AddSettingKnob(
        *analyzer, "Sample ratio", "SampleRatio", s.sampleRatio, 0, 1, 1, true,
        "<name>Sample ratio</name> controls the ratio between the harmonics generator and the sample "
        "analyzer. When this is 0% the sample analyzer is disabled. When this is 100% the harmonics "
        "generator is disabled.");
    SampleRatioKnob->controlEvents[kChangeEvent].ConnectMethod(this,
                                                               &YHarmonicsGeneratorWindow::OnKnobChanged);
    settingEvents.emplace_back(SampleRatioKnob, &generator.sampleRatioChanged);
    analyzerGrid->Add(*SampleRatioKnob);
    AveragingKnob = AddSettingKnob(
        *analyzer, "Averaging", "SampleAveraging", generator.sampleAnalysis.averaging, 1, 256, 1, false,
        "<name>Averaging</name> controls the number of iterations performed when extracting the sample "
        "harmonics. When a single iteration is taken, it is very prone to errors, because the tiny little "
        "part of the signal doesn't carry enough information to extract its structure accurately enough. By "
        "using multiple iterations, the errors are diminished and the true signal starts being dominant. "
        "Note that a higher value requires more CPU when analyzing the harmonics. Once the analysis is "
        "complete, it has no effect on the actual processing.");
    // Averaging affects the analysis and not just the rendering, so it goes to the analysis
    // handler and has no entry in settingEvents. The detection mode and the position mark are
    // connected in the same way.
    AveragingKnob->controlEvents[kChangeEvent].ConnectMethod(this,
                                                             &YHarmonicsGeneratorWindow::OnAnalysisControl);
    analyzerGrid->Add(*AveragingKnob);
    DetectionSwitcher =
        new YSwitcher(analyzer, YString::Static("DetectionMode"), &detectionValue, false, true);
    DetectionSwitcher->SetHelp(YString::FromUtf8(
        "<name>Detection mode</name> controls the algorithm used to detect the signal properties. "
        "<value>Quick</value> mode is the most efficient when it comes to CPU power, however it provides the "
        "least accurate results. All other modes have similar CPU requirements, but provide different "
        "results, mainly in terms of harmonic accuracy. There is no general comparison of audio quality, so "
        "you should experiment or simply leave the default value."));
    DetectionSwitcher->controlEvents[kChangeEvent].ConnectMethod(
        this, &YHarmonicsGeneratorWindow::OnAnalysisControl);
    // The label needs the finished switcher, so it is created second, yet it is added to the grid
    // first in order to stand before it.
    DetectionLabel = CreateControlLabel(analyzer, YString::Static("Detection mode"), DetectionSwitcher);
    analyzerGrid->Add(*DetectionLabel);
    analyzerGrid->Add(*DetectionSwitcher);

    LoadButton =
        YButton::ConstructWithHandler(analyzer, YString::Static("File"), HarmonicsLabel("Load file"),
                                      std::make_shared<std::function<void()>>([this] { OnLoadFile(); }));
    LoadButton->SetHelp(
        YString::FromUtf8("<name>Load file</name> button lets you select a sample file to analyse."));
    (new YSideLayout(analyzer, 2))->Add(*LoadButton);
    Log = new YEdit(analyzer, YString::Static("Log"), generator.sampleAnalysis.analyzerStatus);
    Log->SetReadOnly(true);
    (new YSideLayout(analyzer, 3))->Add(*Log);
    auto* graphs = new YObjectLayout(analyzer, 0);

    SampleEditor = new YGraphEditor(analyzer, YString::Static("Sample"));
    SampleEditor->SetCaption(YString::Static("Sample"), kHarmonicsCaptionSmall);
    SampleEditor->AddGraph(&PositionMark, true);
    SampleEditor->AddGraph(&SampleGraph, false);
    SampleEditor->minimalClientSize = {250, 150};
    // The vertical axis runs from -1 to 1, the usual full scale of floating-point samples; the
    // period graph below uses the same limits and marks, so the two can be compared.
    SampleEditor->marksY = &Marks;
    SampleEditor->minY = -1;
    SampleEditor->maxY = 1;
    SampleEditor->SetHelp(YString::FromUtf8(
        "<name>Sample graph</name> shows the analyzed sample and contains a position mark which shows the "
        "position in the sample which is analyzed and from which the harmonics are extracted. You can drag "
        "this vertical line to change this position."));
    PositionMark.changeEvent.ConnectMethod(this, &YHarmonicsGeneratorWindow::OnAnalysisControl);
    graphs->Add(*SampleEditor);
    // Has to happen before UpdateAnalyzerState at the end, which decides from the contents of
    // Analysis what is shown. A sample already held is not read again.
    if (Analysis.GetLength() == 0) LoadStoredSample();

    PeriodEditor = new YGraphEditor(analyzer, YString::Static("SamplePeriod"));
    PeriodEditor->SetCaption(YString::Static("Period"), kHarmonicsCaptionSmall);
    PeriodEditor->AddGraph(&PeriodGraph, true);
    PeriodEditor->minimalClientSize = {250, 150};
    PeriodEditor->marksY = &Marks;
    PeriodEditor->minY = -1;
    PeriodEditor->maxY = 1;
    PeriodEditor->SetHelp(
        YString::FromUtf8("<name>Period graph</name> shows the image of one period of the analyzed signal."));
    graphs->Add(*PeriodEditor);

    // Connected near the end, when the controls exist that a refresh may touch; the destructor
    // undoes it.
    generator.refreshRequested.ConnectMethod(this, &YHarmonicsGeneratorWindow::OnRefreshRequested);
    // Uses the analyzer controls without null checks, so it can run only after all of them have
    // been created.
    UpdateAnalyzerState();
}

void YHarmonicsGeneratorWindow::OnKnobChanged(YControlRecord* record) {
    // Regenerate posts the generator's change event for its other users.
    OnSettingChanged();
    // And the setting's own event, for the listeners of that one setting.
    const YControl* from = record ? record->control : nullptr;
    // A null record leaves from null, which matches no knob, so only the regeneration takes place.
    // Each knob is listed once, hence the break after the first match.
    for (const auto& [knob, event] : settingEvents) {
        if (knob != from) continue;
        event->Post(YGeneratorSettingRecord{nullptr, &generator, -1});
        break;
    }
}

void YHarmonicsGeneratorWindow::OnSettingChanged() {
    // Commits at once unless the generator has an owner and is assignable as well; in that one
    // case the edit is rendered and announced but left pending here.
    Regenerate(!generator.owner || !generator.assignable);
}

// Replaces only the seed and keeps every knob where it is. Unlike a knob change it commits
// unconditionally.
void YHarmonicsGeneratorWindow::OnNewSeed() {
    generator.seed = GlobalRandom.NextUInt();
    Regenerate(true);
}

void YHarmonicsGeneratorWindow::OnAnalysisChanged() {
    // Comes before Regenerate because the analysis fills Period, which Regenerate then puts into
    // the period graph.
    YGeneratorSample::AnalyzeSample(generator, Analysis, Period);
    Regenerate(true);
}

// Reads into a local buffer, so a cancelled dialog or a failed read leaves Analysis and the stored
// path as they were. Only a completely loaded file reaches TakeSample.
void YHarmonicsGeneratorWindow::OnLoadFile() {
    try {
        YAudioSampleBuffer loaded;
        YAudioFileLoadTarget target(loaded);
        if (!LoadAudioFileWithDialog(*this, target, YString::Static("Analyse audio file"),
                                     YString::Static("AudioFileAnalysis"), nullptr, YString()))
            return;
        TakeSample(loaded);
    } catch (const YException& e) {
        ShowErrorBox(*this, YLabelRef(e.GetMessage(), YControlConstants::kSingleLineText));
        UpdateAnalyzerState();
    }
}

void YHarmonicsGeneratorWindow::TakeSample(YAudioSampleBuffer& loaded) {
    try {
        // Read before loaded gives up its blocks and set on Analysis afterwards, so the rate does
        // not depend on what TakeBlocks carries over.
        const double rate = loaded.sampleRate;
        Analysis.TakeBlocks(loaded);
        Analysis.sampleRate = rate;
        generator.sampleAnalysis.filePath = Analysis.name;
        ShowBuffer(SampleGraph, Analysis, analysisView);
        SampleEditor->InvalidateControl();
        Regenerate(true);
    } catch (const YException& e) {
        ShowErrorBox(*this, YLabelRef(e.GetMessage(), YControlConstants::kSingleLineText));
    }
    // Runs after success and failure alike, so the visible controls match whatever Analysis holds
    // now.
    UpdateAnalyzerState();
}

// Reloads the sample named in the settings without asking or reporting anything. An empty path, an
// unsuitable file and a failed load all end with an empty Analysis, which callers recognize
// through IsSampleLoaded.
void YHarmonicsGeneratorWindow::LoadStoredSample() {
    const YString& path = generator.sampleAnalysis.filePath;
    if (path.IsEmpty()) {
        Analysis.Free();
        return;
    }
    // Only a regular file of a sane size: a stored path may name a device or a pipe.
    std::error_code error;
    const std::filesystem::path file(path.ToUtf8());
    const bool regular = std::filesystem::is_regular_file(file, error);
    // The size is asked only of a regular file, and the error_code overloads report a vanished or
    // unreadable file through error instead of throwing.
    const auto bytes = regular ? std::filesystem::file_size(file, error) : 0;
    // A file of exactly kMaxStoredSampleBytes is still accepted; one byte more is refused.
    if (!regular || error || bytes > uint64_t(kMaxStoredSampleBytes)) {
        Analysis.Free();
        return;
    }
    try {
        YAudioFileLoadTarget(Analysis).Load(path);
    } catch (const YException&) {
        // A stored sample that no longer loads leaves the stored harmonics in use.
        Analysis.Free();
    }
}

bool YHarmonicsGeneratorWindow::IsSampleLoaded() const noexcept {
    // Both tests are needed: a buffer with channels but no samples has nothing to show or analyze.
    return Analysis.GetChannelCount() > 0 && Analysis.GetLength() > 0;
}

// Points graph at buffer's own channel data without copying samples. The view and the pointer
// array have to live as long as the graph shows them, and the call must be repeated whenever the
// buffer's blocks change.
void YHarmonicsGeneratorWindow::ShowBuffer(YSampleGraph& graph, const YAudioSampleBuffer& buffer,
                                           YSampleChannels& view) {
    // The buffer is recognized by address: Analysis gets the larger pointer array, and anything
    // else is treated as the period and limited to one channel. A two-channel period therefore
    // shows channel 0 only.
    const bool analysis = &buffer == &Analysis;
    const float** pointers = analysis ? analysisChannels : periodChannels;
    const int32_t room = analysis ? int32_t(std::size(analysisChannels)) : 1;
    const int32_t count = std::min(buffer.GetChannelCount(), room);
    for (int32_t c = 0; c < count; ++c) pointers[c] = buffer.GetChannel(c);
    // The view counts samples in 32 bits, so a longer buffer is shown up to INT32_MAX samples
    // instead of wrapping to a negative length.
    view = {pointers, int32_t(std::min<int64_t>(buffer.GetLength(), INT32_MAX)), count};
    // An empty buffer passes null, so the graph never gets a view without data.
    graph.SetSample(count > 0 && view.length > 0 ? &view : nullptr, buffer.sampleRate);
}

// The common end of the edit paths. With commit false the pending settings stay pending, while the
// rendering, the notifications and the repainting still take place.
void YHarmonicsGeneratorWindow::Regenerate(bool commit) {
    generator.RenderHarmonicSpectrum(generator.editedSpectrum);
    // The flags are raised after the spectrum has been rendered, so whoever acts on them finds the
    // new harmonics and not the previous ones.
    generator.renderNeeded.store(1);
    generator.tablesRecompute.store(1);
    YShapeChangeRecord change{nullptr, &generator};
    generator.changeEvent.PostUnlessPending(change);
    // Placed before the notifications below, so that their listeners run when the commit, if there
    // is one, is already done.
    if (commit) generator.CommitPending();
    generator.NotifyHarmonicsChanged();
    generator.NotifyChangedElsewhere(YSignalGenerator::kHarmonicsGenerator);
    // Log and PeriodEditor are created part way through Build, hence the null checks here.
    if (Log) Log->SetText(generator.sampleAnalysis.analyzerStatus);
    ShowBuffer(PeriodGraph, Period, periodView);
    if (PeriodEditor) PeriodEditor->InvalidateControl();
    editor.InvalidateControl();
    ExecuteOnChange(*this);
}

void YHarmonicsGeneratorWindow::UpdateAnalyzerState() {
    const bool loaded = IsSampleLoaded();
    // The ratio stays usable without the file as long as analyzed harmonics are available, since
    // mixing needs only those. The other analyzer controls work on the sample itself and appear
    // only when it is loaded.
    SampleRatioKnob->SetVisible(loaded || generator.sampleAnalysis.available);
    for (YControl* control :
         {static_cast<YControl*>(AveragingKnob), static_cast<YControl*>(DetectionSwitcher), DetectionLabel,
          static_cast<YControl*>(SampleEditor), static_cast<YControl*>(PeriodEditor),
          static_cast<YControl*>(Log)})
        control->SetVisible(loaded);
    if (loaded) ShowBuffer(SampleGraph, Analysis, analysisView);
    if (Period.GetLength() > 0) ShowBuffer(PeriodGraph, Period, periodView);
    // Shown controls may need more room than the window has: it measures
    // itself again and grows to its new minimal size.
    InvalidateMinimalSize();
    UpdateLayout();
}

bool YHarmonicsGeneratorWindow::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet,
                                           const YString& name) {
    // The base client must accept the preset first; after a refusal no settings are written to the
    // item.
    if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
    YXMLStore store{YXMLStore::kWriting, &preset};
    generator.StoreHarmonicsGenerator(store);
    return true;
}

// The order matters: the item is read first, then the sample at the path now stored is loaded, and
// only then are the harmonics rendered and the controls matched to the result. A sample file that
// cannot be loaded does not make the preset fail, so the result is true even then.
bool YHarmonicsGeneratorWindow::LoadPreset(YXMLItem& preset) {
    YXMLStore store{0, &preset};
    generator.StoreHarmonicsGenerator(store);
    LoadStoredSample();
    Regenerate(true);
    UpdateAnalyzerState();
    return true;
}

void YHarmonicsGeneratorWindow::RandomizeSettings() {
    generator.Randomize(1.0);
    generator.RenderHarmonicSpectrum(generator.editedSpectrum);
    // Random settings do not belong to the loaded sample, so it is dropped. This has to precede
    // UpdateAnalyzerState, which hides the sample controls only once Analysis is empty.
    Analysis.Free();
    UpdateAnalyzerState();
    Regenerate(true);
}
