/*
 * Links a tuner display's analyses to the plug-in's audio capture and keeps them current from a
 * GUI timer. The constructor prepares the analyses and then publishes them in a slot of the
 * analyzer holder; the destructor withdraws them in reverse order. The holder's lock covers the
 * slot changes and each new setup, while the switches cross to the audio side as atomics without
 * it.
 */
#include "editor/YTunerFeed.h"

#include "dsp/YTunerPitchAnalysis.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "plugin/core/YAudioPluginBase.h"
#include "runtime/YLock.h"

namespace YTunerFeedDetail {

// A slot counts as used with either kind of consumer, so a leaving tuner does not switch off a
// holder that an analyzer still needs.
bool HolderInUse(YAnalyzerHolder& holder) {
    for (int32_t i = 0; i < YAnalyzerHolder::kSlotCount; ++i) {
        const YAnalyzerHolder::Slot& s = holder.GetSlot(i);
        if (s.analyzer != nullptr || s.tuner != nullptr) return true;
    }
    return false;
}

} // namespace YTunerFeedDetail

using namespace YTunerFeedDetail;

YTunerFeed::YTunerFeed(YAudioPluginBase& plugin, int32_t slot, YTunerDisplay& display)
    : plugin(plugin), slot(slot), display(display), analysis(display.Tracker, display.Analyzer) {
    // Done before the slot is filled, so the audio side finds the display's switches in place from
    // its first block.
    ApplySwitches();
    YAnalyzerHolder& holder = plugin.GetAnalyzers();
    // A feed that cannot be made (the buffers, the analyses' frames) leaves
    // no slot pointing at it.
    holder.SetActive(true);
    try {
        YScopedLock hold(holder.GetLock());
        // Set up before the pointer is stored: if this throws, the slot still holds what it held
        // before.
        SetUp(plugin.GetConfiguration().processingSampleRate);
        holder.GetSlot(slot).tuner = &analysis;
    } catch (...) {
        if (!HolderInUse(holder)) holder.SetActive(false);
        throw;
    }
    Start(kTickMilliseconds);
}

YTunerFeed::~YTunerFeed() {
    Stop();
    YAnalyzerHolder& holder = plugin.GetAnalyzers();
    bool inUse = false;
    {
        YScopedLock hold(holder.GetLock());
        // Another feed may have taken the slot since; its pointer must stay.
        if (holder.GetSlot(slot).tuner == &analysis) holder.GetSlot(slot).tuner = nullptr;
        inUse = HolderInUse(holder);
    }
    if (!inUse) holder.SetActive(false);
}

void YTunerFeed::OnTimer() {
    ApplySwitches();
    const double now = plugin.GetConfiguration().processingSampleRate;
    // A move from 44100 to 48000 is noticed at the next tick, and the lock is taken only for such
    // a change.
    if (now != rate) {
        YScopedLock hold(plugin.GetAnalyzers().GetLock());
        SetUp(now);
    }
    display.InvalidateControl();
    ControlTimer::OnTimer();
}

void YTunerFeed::ApplySwitches() noexcept {
    // Relaxed order is enough, as no other data is handed over through these values.
    const YPitchDetectionSettings& settings = *display.Settings;
    analysis.tunerEnabled.store(settings.TunerEnabled, std::memory_order_relaxed);
    analysis.polyTunerEnabled.store(settings.PolyTunerEnabled, std::memory_order_relaxed);
    // A display kept to the single note still runs the string analysis
    // along with the tuner.
    analysis.options.store((display.Flags & YTunerDisplay::kMonoViewOnly) ? YTunerAnalysis::kPolyOption : 0,
                           std::memory_order_relaxed);
}

// Under the holder's lock, which keeps the feed away from the frames.
void YTunerFeed::SetUp(double sampleRate) {
    // Recorded even when it is below 1, so OnTimer does not try the same unusable rate again at
    // each tick. The analyses then keep their former setup.
    rate = sampleRate;
    if (sampleRate < 1.0) return;
    if (display.Analyzer) {
        display.Analyzer->UpdateFrequencyFactors();
        display.Analyzer->SetSampleRate(sampleRate);
    }
    if (display.Tracker) display.Tracker->SetSampleRate(sampleRate);
}
