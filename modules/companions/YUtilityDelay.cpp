/*
 * Adds the delay time and the sample count into one whole-sample length, gives each channel's line
 * storage for it, and reports it as latency or tail. Requested computes that length for the other
 * methods. The inline Plan compares it with the storage made by Prepare or Reserve and leaves a
 * length that does not fit in wantedDelay. MissingRoom turns that wish into the length to pass to
 * Reserve.
 */
#include "modules/companions/YUtilityDelay.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "modules/companions/YUtilitySetup.h"
#include "plugin/core/YProcessingConfiguration.h"

YUtilityDelay::YUtilityDelay()
    : delaySamples(YValueCell<int32_t>(0), 0, 10000), delayTime(YValueCell<double>(0.0), 0.0, 10.0) {}

void YUtilityDelay::Create(YUtilitySetup& setup) {
    setup.Section(delayEnabled, "Delay", "DelayEnabled",
                  "<name>Delay panel</name> contains multiple ways of delaying the input signal. You may use "
                  "it to fix phase problems, compensate for latency etc.");
    delaySamples.SetNames(
        &setup.Owner(), YUtilitySetup::Text("Samples"), YUtilitySetup::Text("DelaySamples"),
        YUtilitySetup::Text(
            "<name>Samples</name> defines the number of samples by which to delay the signal."));
    setup.Real(delayTime, 0.0, "Milliseconds", "DelayMilliseconds",
               "<name>Milliseconds</name> defines the time by which to delay the signal.");
    setup.Toggle(
        delayReportLatency, "Report as latency", "DelayReportLatency",
        "<name>Report as latency</name> switches the delay into \"negative delay\", which means that "
        "the plugin will not actually perform any kind of delay processing, instead it will report "
        "the requested delay as latency assuming the host will compensate for it by delaying all "
        "other tracks, hence in a way shifting this track forward in time.",
        110000);
    YParameterOwner* owner = &setup.Owner();
    // Latency depends on all four: the switches decide whether anything is reported, the amounts
    // how much. The casts give the braced list a single element type.
    for (YAutomatable* p :
         {static_cast<YAutomatable*>(&delayEnabled), static_cast<YAutomatable*>(&delaySamples),
          static_cast<YAutomatable*>(&delayTime), static_cast<YAutomatable*>(&delayReportLatency)})
        p->changed.ConnectHandler(owner, &YParameterOwner::FireLatencyChanged);
}

int32_t YUtilityDelay::Requested(double rate) const noexcept {
    // The time is in seconds: 0.0125 s at 44100 Hz is 551.25, rounded to 551, and 100 extra
    // samples make 651.
    const int64_t timed =
        YProcessingConfiguration::ToSampleCount(std::rint(rate * delayTime.GetCurrentValue()));
    // Clamped while still 64 bits wide, so the cast to int32_t keeps the value.
    return int32_t(std::clamp<int64_t>(timed + delaySamples.GetValue(), INT32_MIN, kMaximumDelay));
}

void YUtilityDelay::Prepare(int32_t channels, double sampleRate) {
    // Requested ignores both switches, so room is made even while the section is off. Including
    // wantedDelay keeps an earlier block's wish across a new set-up.
    const int32_t reserve = std::max(Requested(sampleRate), wantedDelay.load(std::memory_order_relaxed));
    delays.clear();
    delays.resize(size_t(channels));
    for (YDelayLine& line : delays) line.Reserve(std::max(reserve, int32_t(1)));
}

int32_t YUtilityDelay::MissingRoom() const noexcept {
    const int32_t wanted = wantedDelay.load(std::memory_order_relaxed);
    // Zero means that no block has lacked room. Reserve does not clear the wish; the comparison
    // below ends it once the lines are long enough.
    if (wanted <= 0) return 0;
    for (const YDelayLine& line : delays)
        if (line.GetReservedLength() < wanted) return wanted;
    return 0;
}

void YUtilityDelay::Reserve(int32_t length) {
    for (YDelayLine& line : delays) line.Reserve(length);
}

int32_t YUtilityDelay::Latency(double sampleRate) const noexcept {
    if (!delayEnabled.IsOn() || !delayReportLatency.IsOn()) return 0;
    return std::max(Requested(sampleRate), int32_t(0));
}

int64_t YUtilityDelay::TailLength() const noexcept {
    // Plan sets one length on the lines it drives, so the first stands for them.
    if (delayEnabled.IsOn() && !delays.empty() && !delays[0].IsBypassed()) return delays[0].GetLength();
    return 0;
}
