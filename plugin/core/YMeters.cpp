/*
 * Owns the detectors, graphs, displays and level meters handed to it, and decides when they are
 * fed, updated, redrawn and stored. The owner gives the channel count and rate through Setup,
 * which passes them on to graphs and displays; Update then drives the visible objects. Before
 * feeding a detector, a source asks ShouldFeed, whose answer rests on the gate, the mode byte and
 * the object's own visibility. Level meters are made on request, but their controls exist only
 * while a container is attached. Store reads or writes the settings and one sub-item per graph or
 * display.
 */
#include "plugin/core/YMeters.h"

#include <algorithm>
#include <cmath>

#include "dsp/YAttributeStore.h"
#include "parameters/YValue.h"

namespace {

namespace S = YAttributeStore;

// The sub-item name of a graph (suffix M) or display (suffix T): its name
// without whitespace.
YString SubItemName(const YString& name, char suffix) {
    // The suffix keeps a graph and a display of the same name apart: "Peak L" gives "PeakLM" for
    // the graph and "PeakLT" for the display.
    std::u16string text;
    for (int32_t i = 0; i < name.Length(); i++) {
        const char16_t c = name[i];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') text.push_back(c);
    }
    text.push_back(char16_t(suffix));
    return YString(std::u16string_view(text));
}

} // namespace

// The mode pointer starts at the object's own byte, so it can be read before anyone points it
// elsewhere.
YMeters::YMeters() : name(YString::ConstructAnsi("Meters")), mode(&settings.ownMode) {}

YMeters::~YMeters() {
    ReleaseAll();
}

void YMeters::AddTimeGraph(YDSPUnit* source) {
    if (!source) return;
    levelSources.emplace_back(source);
    // The unit receives the address of the member host, whose fields SetSampleRate rewrites later.
    source->SetHost(&host);
}

void YMeters::AddGraph(YMeterDisplay* graph) {
    if (!graph) return;
    graphs.emplace_back(graph);
    graph->SetFeedHost(this);
    // Before a usable rate is known the graph is only stored; SetSampleRate then sets it up with
    // the others.
    if (sampleRate >= 1.0) graph->Setup(channels, sampleRate);
}

void YMeters::AddDisplay(YMeterDisplay* display) {
    if (!display) return;
    displays.emplace_back(display);
    display->SetFeedHost(this);
}

// Without a maker the request waits until one is attached. The queue keeps plain pointers, so the
// unit and the client must live until the request is served or ReleaseAll drops it.
void YMeters::RequestLevelMeter(const YString& meterName, YDSPUnit& unit, YLevelMeterClient& client) {
    requests.push_back({meterName, &unit, &client});
    if (maker) MakeLevelMeters(*maker);
}

void YMeters::MakeLevelMeters(YLevelMeterMaker& levelMeterMaker) {
    // Taken first: a client may ask again while it hears of its meter.
    std::vector<LevelMeterRequest> asked;
    asked.swap(requests);
    for (const LevelMeterRequest& request : asked) {
        std::unique_ptr<YMeterGraphBase> meter = levelMeterMaker.MakeLevelMeter(request.name, *request.unit);
        // A request the maker answers with null is dropped, since it has already left the queue.
        if (!meter) continue;
        YMeterGraphBase& made = *meter;
        AddLevelMeter(std::move(meter));
        // The client is told last, when the meter is owned by the list and, with a container
        // present, has its control.
        request.client->OnLevelMeterMade(made);
    }
}

void YMeters::AddLevelMeter(std::unique_ptr<YMeterGraphBase> meter) {
    if (!meter) return;
    meter->meters = this;
    meter->SetFeedHost(this);
    levelMeters.push_back(std::move(meter));
    // A holder registering while the editor is open gets its panel now;
    // one registered before waits for AttachContainer.
    if (container) {
        levelMeters.back()->CreateControl(container);
        levelMeters.back()->FollowPanelOnScreen();
    }
}

void YMeters::AttachContainer(YControl* control, YLevelMeterMaker* levelMeterMaker) {
    DetachContainer();
    // Runs while container is still null, so AddLevelMeter creates no controls here and the loop
    // below creates exactly one for each meter, old or new.
    if (levelMeterMaker) MakeLevelMeters(*levelMeterMaker);
    container = control;
    if (!container) return;
    maker = levelMeterMaker;
    for (auto& meter : levelMeters) {
        meter->CreateControl(container);
        meter->FollowPanelOnScreen();
    }
}

void YMeters::DetachContainer() noexcept {
    // The meters themselves stay in the list; only their controls are dropped, and the next
    // AttachContainer creates them again.
    for (auto& meter : levelMeters) meter->ForgetControls();
    container = nullptr;
    maker = nullptr;
}

// Every release event runs before anything is deleted. A YMeterSource answers it by clearing its
// pointers and waiting for an audio call inside to leave, so no block can reach an object that the
// clears below destroy.
void YMeters::ReleaseAll() {
    for (auto* list : {&graphs, &displays})
        for (auto& object : *list) {
            YMeterDisplayEventRecord record{nullptr, object.get()};
            object->released.ExecuteImmediately(record);
        }
    for (auto& meter : levelMeters) {
        YMeterGraphEventRecord record{nullptr, meter.get()};
        meter->released.ExecuteImmediately(record);
    }
    // Graphs and displays refer to the level sources, so they go first.
    graphs.clear();
    displays.clear();
    levelMeters.clear();
    requests.clear();
    levelSources.clear();
}

void YMeters::Setup(int32_t channelCount, double rate) {
    channels = std::max(std::min(channelCount, maxShownChannels), 0);
    // Keeps the shown range inside the existing channels. With 8 channels, at most 2 shown and a
    // first channel of 7, the result is min(7, 6) = 6, so channels 6 and 7 are shown; with fewer
    // channels than the maximum it is 0.
    firstShownChannel = std::max(0, std::min(firstShownChannel, channelCount - maxShownChannels));
    SetSampleRate(rate);
}

void YMeters::SetSampleRate(double rate) {
    if (!std::isfinite(rate)) rate = 0;
    sampleRate = rate;
    // At 48000 Hz and 0.005 seconds per pixel this gives 240 samples. The lower bound keeps the
    // step at 1 when the rate is 0, and the upper one keeps the conversion to int32_t in range.
    const double perPixel = std::rint(settings.secondsPerPixel * rate);
    samplesPerPixel = int32_t(std::clamp(perPixel, 1.0, 1e9));
    host.samplesPerHistoryPoint = samplesPerPixel;
    host.staticGraph = settings.timeGraphStatic;
    host.channelLimit = channels;
    if (rate >= 1.0) {
        // Level sources keep the time constants their holders gave them.
        for (auto& graph : graphs) graph->Setup(channels, rate);
        for (auto& display : displays) display->Setup(channels, rate);
    }
    if (capabilities & kOffersDetectSecondsPerPixel) pitch.Setup(rate);
    Invalidate();
}

void YMeters::Invalidate() {
    if (repaintFirst) repaintFirst->Invalidate();
    if (repaintSecond) repaintSecond->Invalidate();
}

void YMeters::Reset() {
    {
        // The lock covers the resets only; its scope ends before Invalidate asks for a repaint.
        YScopedLock hold = YScopedLock::IfAny(ownerLock, true, 1);
        for (auto& source : levelSources) source->Reset();
        for (auto& graph : graphs) graph->Reset();
        for (auto& meter : levelMeters) meter->Reset();
    }
    Invalidate();
}

void YMeters::SetActive(bool on) {
    // Reset while still closed: no block feeds in between.
    if (on && !gate.IsActive()) Reset();
    gate.SetActive(on);
}

void YMeters::Update() {
    if (sampleRate < 1.0) return;
    if (modeControl) gate.SetShown(modeControl->IsShownNow());
    // Before the gate: a holder shown since opens the feed of its meters.
    for (auto& meter : levelMeters) meter->FollowPanelOnScreen();
    if (!gate.IsOpen()) return;
    // Without a mode control both kinds are updated; with one, a nonzero mode byte selects the
    // displays and zero the graphs and level meters. ShouldProcessShownGraph and
    // ShouldProcessGraph make the same choice for feeding, so the conditions must change together.
    if (!modeControl) {
        for (auto& display : displays) display->Update();
        for (auto& graph : graphs) graph->Update();
        for (auto& meter : levelMeters) meter->Update();
    } else if (*mode.load(std::memory_order_relaxed) != 0) {
        for (auto& display : displays) display->Update();
    } else {
        for (auto& graph : graphs) graph->Update();
        for (auto& meter : levelMeters) meter->Update();
    }
    Invalidate();
}

bool YMeters::ShouldProcessShownGraph(const YMeterFeedTarget* graph) const noexcept {
    if (!graph || !gate.IsOpen()) return false;
    if (modeControl && *mode.load(std::memory_order_relaxed) != 0) return false;
    return graph->IsShown() && graph->IsOnScreen();
}

bool YMeters::ShouldProcessGraph(const YMeterFeedTarget* display) const noexcept {
    if (!display || !gate.IsOpen()) return false;
    // Processing of hidden graphs skips the mode and visibility tests, but the gate must still be
    // open.
    if (gate.ProcessesHidden()) return true;
    if (*mode.load(std::memory_order_relaxed) != 0 || !modeControl)
        return display->IsShown() && display->IsEnabled() && display->IsOnScreen();
    return false;
}

// One detector may serve both objects, so it is fed as soon as either wants it. Each object is
// judged by its own feed host; a null object or one without a host counts as not wanting it.
bool YMeters::ShouldFeed(const YMeterFeedTarget* graph, const YMeterFeedTarget* display) noexcept {
    if (graph)
        if (const YMeterFeedHost* meters = graph->GetFeedHost();
            meters && meters->ShouldProcessShownGraph(graph))
            return true;
    if (display)
        if (const YMeterFeedHost* meters = display->GetFeedHost();
            meters && meters->ShouldProcessGraph(display))
            return true;
    return false;
}

void StoreIndexedReals(YXMLStore& store, double* values, const char* name, int32_t first,
                       double defaultValue) {
    for (int32_t i = 0; i < 4; i++) {
        YString key = YString::ConstructAnsi(name);
        key.Append(YString::FromInteger(first + i));
        if (store.IsWriting()) {
            // Values within 1e-10 of the default are not written, and reading puts the default
            // back for a missing key. With the name "Guide" and first 0 the keys are Guide0 to
            // Guide3.
            if (std::fabs(values[i] - defaultValue) >= 1e-10)
                store.item->SetAttribute(S::Key(key), S::RealValue(values[i]));
            continue;
        }
        const YVariant* stored = S::FindElement(*store.item, key);
        const double value = stored ? stored->GetDouble() : defaultValue;
        values[i] = std::isfinite(value) ? value : defaultValue;
    }
}

void YMeters::Store(YXMLStore& store) {
    // While inactive, the settings read are kept as a copy and written back unchanged, so loading
    // and saving does not lose them. Nothing is written if nothing was read before.
    if (!gate.IsActive()) {
        if (store.IsWriting()) {
            if (settingsKept) store.item->CopyAttributesAndSubItems(keptSettings);
        } else {
            keptSettings.Clear();
            keptSettings.CopyAttributesAndSubItems(*store.item);
            settingsKept = true;
        }
        return;
    }
    S::Real(store, "SecondsPerPixel", settings.secondsPerPixel, 0.005);
    // Only a value just read is limited; samplesPerPixel follows it at the next SetSampleRate.
    if (!store.IsWriting()) settings.secondsPerPixel = std::clamp(settings.secondsPerPixel, 1e-6, 10.0);
    if (capabilities & kOffersDetectSecondsPerPixel)
        S::Bool(store, "DetectSecondsPerPixel", settings.detectSecondsPerPixel, false);
    if (capabilities & kOffersTempoSync)
        S::Int(store, "TempoSyncValue", settings.tempoSyncValue, 0, -1000000, 1000000);
    if (modeControl && (storedKeys & kStoreMode)) {
        uint8_t* byte = mode.load(std::memory_order_relaxed);
        bool on = *byte != 0;
        S::Bool(store, "Mode", on, false);
        *byte = on ? 1 : 0;
    }
    bool on = gate.IsEnabled();
    S::Bool(store, "Enabled", on, true);
    gate.SetEnabled(on);
    if (storeTimeGraphStatic) S::Bool(store, "TimeGraphStatic", settings.timeGraphStatic, true);
    on = gate.ProcessesHidden();
    S::Bool(store, "ProcessHiddenGraphs", on, false);
    gate.SetProcessHidden(on);
    StoreIndexedReals(store, settings.guides, "Guide", 0, 1.0);

    for (auto* list : {&graphs, &displays}) {
        const char suffix = list == &graphs ? 'M' : 'T';
        for (auto& object : *list) {
            const YString key = SubItemName(object->name, suffix);
            if (store.IsWriting()) {
                YXMLItem& sub = store.item->AddSubItem(key);
                YXMLStore inner{uint8_t(store.flags & 0x03), &sub};
                object->Store(inner);
                // An object that stored nothing leaves no empty sub-item behind.
                if (sub.GetAttributeCount() == 0 && sub.GetSubItemCount() == 0) sub.Delete();
            } else if (YXMLItem* sub = store.item->FindSubItem(key)) {
                YXMLStore inner{uint8_t(store.flags & 0x03), sub};
                object->Store(inner);
            } else if (suffix == 'T') {
                // A display without a stored sub-item returns to its defaults, while a graph keeps
                // its present settings.
                object->RestoreDefaults();
            }
        }
    }
}
