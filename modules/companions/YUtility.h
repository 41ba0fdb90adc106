#pragma once
#include <cstdint>

#include "modules/companions/YUtilityChannels.h"
#include "modules/companions/YUtilityDelay.h"
#include "modules/companions/YUtilityExpression.h"
#include "modules/companions/YUtilityFilters.h"
#include "modules/companions/YUtilityMath.h"
#include "plugin/core/YAudioPlugin.h"

// The utility module: gains, panoramas with a pan law, per-channel volumes,
// inversion, swap, silence switches, a DC blocker, a delay (or a reported
// latency), RMS, an envelope, math, a per-sample expression and a mid/side
// coder, each stage in its own section. The stages are parts of their own,
// run in that order: YUtilityChannels (the Basic and Coder sections),
// YUtilityFilters (DC blocker, RMS, envelope), YUtilityDelay, YUtilityMath
// and YUtilityExpression.
// Threads: made, set up and edited on the UI thread; ProcessBasicPlugin on
// the audio thread, where it never allocates, waits or throws. The
// expression is compiled on the UI thread and handed over through atomics;
// the delay lines get their storage on the UI thread (set-up, ProcessUpdate).
class YUtility : public YAudioPlugin {
public:
    explicit YUtility(const YModuleDescription* description = nullptr);

    // The catalogue's factory.
    static YAudioPlugin* Create(const YModuleDescription* description);

    void CreateParameters() override;
    void PrepareProcessing() override;
    // Reserves the delay a block asked for and frees retired expressions. UI thread.
    void ProcessUpdate() override;
    void ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) override;
    int32_t GetProcessingLatency() override;
    int32_t GetTailLength() override;

    // Whether the last expression text compiled. UI thread.
    bool IsExpressionValid() const noexcept { return expression.IsValid(); }

    YUtilityChannels& Channels() noexcept { return channels; }
    YUtilityFilters& Filters() noexcept { return filters; }
    YUtilityDelay& Delay() noexcept { return delay; }
    YUtilityMath& Math() noexcept { return math; }
    YUtilityExpression& Expression() noexcept { return expression; }

private:
    YUtilityChannels channels;
    YUtilityFilters filters;
    YUtilityDelay delay;
    YUtilityMath math;
    YUtilityExpression expression;
};
