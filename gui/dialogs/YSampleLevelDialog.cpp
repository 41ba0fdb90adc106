#include "gui/dialogs/YSampleLevelDialog.h"

#include "gui/dialogs/YFileSelectionWindow.h"
#include "runtime/YFile.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YKnob.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/layouts/YObjectLayout.h"
#include "runtime/YLock.h"

namespace {

YControl* ContextOf(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    return module ? module->GetContextControl() : &parent;
}

// Design pixels a main time label needs beside its neighbours ("1500ms").
constexpr int32_t kTimeLabelWidth = 48;

// The main marks' interval in seconds, of 0.1, 0.2, 0.5, 1, 2, 5 ... seconds:
// the smallest at which every main mark of the duration gets its label in
// width pixels, so that the labels stand at even steps (where they crowd,
// the scale leaves out whichever come next, and the steps go uneven).
double TimeMarkInterval(double duration, int32_t width, int32_t labelWidth) {
    const int32_t labels = std::max(2, width / std::max(1, labelWidth));
    double interval = 0.1;
    for (int32_t k = 0; k < 60 && duration / interval + 1 > labels; ++k) interval *= (k % 3 == 1) ? 2.5 : 2;
    return interval;
}

} // namespace

void YSampleLevelDialog::TimeMark::GetRange(double& minimumX, double& maximumX, double& minimumY,
                                            double& maximumY) {
    minimumX = 0;
    maximumX = duration;
    minimumY = -1;
    maximumY = 1;
}

YLevelAudioLoader& YSampleLevelDialog::Loader() noexcept {
    static YLevelAudioLoader loader;
    return loader;
}

YSampleLevelDialog::YSampleLevelDialog(YControl* parent, YEnvelopeGraph& target)
    : YControl(ContextOf(*parent), YString::Static("SampleLevelAnalyzer")), Target(&target),
      Detail(YValueCell<double>(0.01), 0.0001, 1.0, YSmallString()) {
    YControl* owner = parent->GetRoot();
    if (owner && owner->Has(YControlFlag::ContextRecord)) owner = nullptr;
    OpenWindow(owner, YString::Static("Convert audio level into graph"), true, {0, 0}, {1, 1}, false);
    for (TimeMark* mark : {&StartMark, &EndMark}) {
        mark->alphaFactor = 0.9f;
        mark->flags = 0x73;
        mark->colourIndex = 2;
        mark->ownColour = 0x00FFFFFFu;
        mark->changeEvent.ConnectMethod(this, &YSampleLevelDialog::OnMarkChanged);
    }
    StartMark.value = &StartTime;
    StartMark.label = StartMark.name = YString::Static("Start");
    StartMark.labelPosition = 0;
    StartMark.labelSide = YGraphMarker::kAfter;
    EndMark.value = &EndTime;
    EndMark.label = EndMark.name = YString::Static("End");
    EndMark.labelPosition = 1;
    EndMark.labelSide = YGraphMarker::kBefore;
    MarksY.SetIntegerRange(0, 100, 20);
    Detail.SetDefault(0.01);
    Detail.SetIncrements(0.000249975, 0.00249975);

    AddCloseButton(nullptr);
    auto* row = new YSideLayout(this, 2);
    YButton* load = YButton::ConstructWithHandler(
        this, YString::Static("File"),
        YLabelRef(YString::Static("Load file"), YControlConstants::kSingleLineText),
        std::make_shared<std::function<void()>>([this] { OnLoadFile(); }));
    load->SetHelp(
        YString::FromUtf8("<name>Load file</name> button lets you select an audio file to analyse."));
    row->Add(*load);
    DetailKnob = YKnob::Create(this, YString::Static("Detail"), YString(), &Detail, false);
    DetailKnob->controlEvents[kChangeEvent].ConnectMethod(this, &YSampleLevelDialog::OnKnobChanged);
    DetailKnob->SetHelp(YString::FromUtf8(
        "<name>Detail</name> controls how the time interval represented by one point. Lower this value to "
        "create more points hence more accurate curve at the expense of higher CPU requirements when using "
        "the graph. Too many points may also produce too erratic results. Increase this value to get a "
        "smoother graph."));
    row->Add(*DetailKnob);

    GraphEditor = new YGraphEditor(this, YString::Static("Sample"));
    GraphEditor->SetCaption(YString::Static("Sample"), 1);
    GraphEditor->Clear(YControlFlag::Visible);
    GraphEditor->AddGraph(&StartMark, true);
    GraphEditor->AddGraph(&EndMark, false);
    GraphEditor->AddGraph(&SampleGraph, false);
    // Tall enough that each 20 % step of the level axis keeps its label
    // beside the end labels, which stand inside the axis.
    GraphEditor->minimalClientSize = {250, 200};
    GraphEditor->SetXLabelFunction(FormatTimeLabel);
    GraphEditor->beforePaintEvent.ConnectMethod(this, &YSampleLevelDialog::OnBeforePaint);
    GraphEditor->marksX = &MarksX;
    GraphEditor->marksY = &MarksY;
    GraphEditor->minY = -1;
    GraphEditor->maxY = 1;
    GraphEditor->SetHelp(YString::FromUtf8(
        "<name>Sample graph</name> shows the analyzed sample and contains a position marks which control the "
        "portion of the audio to be analyzed."));
    SetClientLayoutControl(GraphEditor);
}

YSampleLevelDialog::~YSampleLevelDialog() {
    // The graphs are members: the editor must forget them before it goes.
    if (GraphEditor) {
        GraphEditor->ForgetGraph(&SampleGraph);
        GraphEditor->ForgetGraph(&EndMark);
        GraphEditor->ForgetGraph(&StartMark);
    }
}

void YSampleLevelDialog::AttachSample() {
    channelPointers.clear();
    for (const auto& channel : Buffer.channels) channelPointers.push_back(channel.data());
    sampleChannels = {channelPointers.data(), Buffer.Length(), int32_t(channelPointers.size())};
    SampleGraph.SetSample(Buffer.Length() > 0 ? &sampleChannels : nullptr, Buffer.sampleRate);
}

void YSampleLevelDialog::Decode(const YString& path, YLevelAudio& into) {
    const YLevelAudioLoader& loader = Loader();
    if (!loader) ThrowYException(YString::FromUtf8("No audio file reader is installed."));
    loader(path.ToUtf8(), into);
    if (into.channels.empty() || into.Length() <= 0 || !(into.sampleRate > 0))
        ThrowYException(YString::FromUtf8("The file holds no audio."));
    if (into.name.IsEmpty()) into.name = YFile::GetFileName(path);
}

void YSampleLevelDialog::LoadFile(const YString& path) {
    // Decoded into audio of its own: a failed load keeps the audio shown.
    YLevelAudio loaded;
    Decode(path, loaded);
    TakeAudio(loaded);
}

void YSampleLevelDialog::TakeAudio(YLevelAudio& loaded) {
    Buffer = std::move(loaded);
    FileName = Buffer.name;
    AttachSample();
    GraphEditor->InvalidateControl();
    BuildEnvelope();
    UpdateAfterLoad();
}

void YSampleLevelDialog::OnLoadFile() {
    struct Target : YAudioFileTarget {
        void Load(const YString& path) override { Decode(path, loaded); }
        YLevelAudio loaded;
    } target;
    // The window reports a file that does not load and then changes nothing.
    if (LoadAudioFileWithDialog(*this, target, YString::Static("Convert audio level into graph"),
                                YString::Static("SampleLevelAnalyzerLoad"), nullptr, YString()))
        TakeAudio(target.loaded);
}

void YSampleLevelDialog::FillTimeMarks(double duration) {
    const YStyleBase* style = GraphEditor ? GraphEditor->GetStyle() : nullptr;
    const YRect& plot = GraphEditor->GetPlotRect();
    const int32_t width = plot.IsEmpty() ? GraphEditor->minimalClientSize.x : plot.x2 - plot.x1 + 1;
    const double interval =
        TimeMarkInterval(duration, width, style ? style->ScaleX(kTimeLabelWidth) : kTimeLabelWidth);
    if (duration == timeMarksDuration && interval == timeMarksInterval) return;
    timeMarksDuration = duration;
    timeMarksInterval = interval;
    MarksX.SetRealRange(0, duration, interval, 1.7e308);
}

void YSampleLevelDialog::OnBeforePaint(YGraphEditorRecord*) {
    if (timeMarksDuration > 0) FillTimeMarks(timeMarksDuration);
}

void YSampleLevelDialog::OnSettingsChanged() {
    BuildEnvelope();
}

void YSampleLevelDialog::UpdateAfterLoad() {
    const bool loaded = !Buffer.channels.empty() && Buffer.Length() > 0;
    if (loaded) {
        GraphEditor->Set(YControlFlag::Visible);
        AttachSample();
        const double duration = Buffer.Length() / Buffer.sampleRate;
        GraphEditor->minX = 0;
        GraphEditor->maxX = duration;
        for (TimeMark* mark : {&StartMark, &EndMark}) {
            mark->duration = duration;
            mark->x.maximum = duration;
        }
        FillTimeMarks(duration);
    } else {
        GraphEditor->Clear(YControlFlag::Visible);
    }
    ComputeMinimalSize();
    UpdateLayout();
}

std::vector<std::pair<double, double>> YSampleLevelDialog::Levels(const float* samples, int32_t length,
                                                                  double rate, double start, double end,
                                                                  double detail, double minX, double maxX,
                                                                  double minY, double maxY,
                                                                  int32_t maxPoints) {
    std::vector<std::pair<double, double>> points;
    if (!samples || length <= 0 || !(rate > 0)) return points;
    const int64_t last = length - 1;
    auto sampleAt = [&](double seconds) {
        const double at = std::rint(seconds * rate);
        return at < 1 || !std::isfinite(at) ? int64_t(0)
                                            : std::min<int64_t>(last, int64_t(std::min(at, 1e15)));
    };
    const int64_t s = sampleAt(start), e = sampleAt(end);
    if (e <= s) return points;
    int64_t step = std::max<int64_t>(1, int64_t(std::rint(std::clamp(detail, 0.0, 1e6) * rate)));
    // An interval of a few samples over a long file would exceed what the
    // envelope takes: fewer, longer intervals instead.
    const int64_t cap = std::max(1, maxPoints);
    if ((e - s + step - 1) / step > cap) step = (e - s + cap - 1) / cap;
    double loudest = 0;
    for (int64_t t = s; t < e; t += step) {
        const int64_t n = std::min<int64_t>(length - t, step);
        double level = 0;
        for (int64_t i = 0; i < n; ++i) level = std::max(level, double(std::fabs(samples[t + i])));
        if (!std::isfinite(level)) level = 0;
        points.push_back({double(t - s) * (maxX - minX) * (1.0 / double(e - s)) + minX, level});
        loudest = std::max(loudest, level);
    }
    const double scale = (maxY - minY) * (1.0 / std::max(loudest, 1e-10));
    // Rounding may carry the loudest a hair past MaxY.
    const double low = std::min(minY, maxY), high = std::max(minY, maxY);
    for (auto& p : points) p.second = std::clamp(p.second * scale + minY, low, high);
    return points;
}

void YSampleLevelDialog::BuildEnvelope() {
    YEnvelope* envelope = Target ? Target->GetEnvelope() : nullptr;
    if (!envelope || Buffer.channels.empty() || Buffer.Length() <= 0) return;
    const int32_t maxPoints = std::min(Target->MaxPoints, YEnvelope::kMaxStoredPoints);
    const auto points = Levels(Buffer.channels[0].data(), Buffer.Length(), Buffer.sampleRate, StartTime,
                               EndTime, Detail.GetValue(), envelope->GetMinX(), envelope->GetMaxX(),
                               envelope->GetMinY(), envelope->GetMaxY(), maxPoints);
    {
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        envelope->RemoveAllPoints();
        envelope->BumpChangeCounter();
        for (const auto& [x, y] : points) envelope->AddPoint(x, y);
        envelope->Sort();
        envelope->Update();
    }
    Target->NotifyAllChanged();
    if (Target->owner) Target->owner->InvalidateControl();
}
