#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YDelayLine.h"
#include "parameters/YExpression.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YTextParameter.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "plugin/core/YAudioPlugin.h"

// The expression text of the utility: hosts see the file-name form of the
// text (after the last '\' or '/', cut before the last '.').
class YExpressionTextParameter : public YTextParameter {
public:
    YString GetText() const override;
};

// A time in seconds on the square-law curve, shown in milliseconds.
class YTimeSquareParameter : public YRangedParameterOf<YTimeSquareValue> {
public:
    YTimeSquareParameter(double initial, double min, double max);
};

// The utility module: gains, panoramas with a pan law, per-channel volumes,
// inversion, swap, silence switches, a DC blocker, a delay (or a reported
// latency), RMS, an envelope, math, a per-sample expression and a mid/side
// coder, each stage in its own section.
// Threads: made, set up and edited on the UI thread; ProcessBasicPlugin on
// the audio thread, where it never allocates, waits or throws. The
// expression is compiled on the UI thread and handed over through atomics;
// the delay lines get their storage on the UI thread (set-up, ProcessUpdate).
class YUtility : public YAudioPlugin {
public:
    explicit YUtility(const YModuleDescription* description = nullptr);
    ~YUtility() override;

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
    bool IsExpressionValid() const noexcept { return expressionValid; }

    YSectionParameter basic;
    YSquaredGainParameter volume;
    YDecibelParameter gain;
    YPanningParameter panorama;
    YDecibelParameter panLaw;
    YPanningParameter panoramaLeft;
    YPanningParameter panoramaRight;
    YSquaredGainParameter volumeLeft;
    YSquaredGainParameter volumeRight;
    YBoolParameter invertLeft;
    YBoolParameter invertRight;
    YBoolParameter swapLeftRight;
    YBoolParameter silencePlaybackOn;
    YBoolParameter silencePlaybackOff;
    YBoolParameter silenceOnline;
    YBoolParameter silenceOffline;
    YSectionParameter dcBlocker;
    YPercentParameter dcQuality;
    YChoiceParameter dcAttenuation;
    YSectionParameter delayEnabled;
    YIntValueParameter delaySamples;
    YTimeParameter delayTime;
    YBoolParameter delayReportLatency;
    YSectionParameter rmsEnabled;
    YTimeSquareParameter rmsLength;
    YTimeParameter rmsHold;
    YSectionParameter envelopeEnabled;
    YTimeParameter attack;
    YTimeParameter release;
    YSectionParameter mathEnabled;
    YRangedParameter add;
    YPercentParameter exponent;
    YPercentParameter logarithm;
    YChoiceParameter base;
    YSectionParameter expressionEnabled;
    YExpressionTextParameter expression;
    YPercentParameter parameter1;
    YPercentParameter parameter2;
    YSectionParameter coder;
    YChoiceParameter coderMode;

    // The longest delay in samples the module performs (Samples at its
    // maximum plus 10 s at 1 MHz is far below it).
    static constexpr int32_t kMaximumDelay = 1 << 26;

private:
    // A compiled expression; the tree may be null (no expression).
    struct Compiled {
        std::unique_ptr<YExpressionNode> tree;
    };
    // The slots of one channel's expression variables.
    struct ExpressionChannel {
        std::unique_ptr<YExpressionContext> context;
        double* x[5] = {};
        double* y[5] = {};
        double* p1 = nullptr;
        double* p2 = nullptr;
        double* n = nullptr;
    };
    struct DCStage {
        double x1 = 0, y1 = 0;
    };

    // Compiles text and hands it to the audio thread. UI thread.
    void CompileExpression(const YString& text);
    // Frees what the audio thread retired. UI thread.
    void CollectRetired();
    // The delay in samples the Delay section asks for (may be 0 or less).
    int32_t RequestedDelay() const noexcept;

    // The panorama with the pan law on the pair, in place.
    void ApplyPanorama(float* left, float* right, int32_t n) noexcept;
    void ProcessDCBlocker(float* x, int32_t n, DCStage* stages) noexcept;
    void ProcessMath(float* const* channels, int32_t count, int32_t n) noexcept;
    void ProcessExpression(float* x, int32_t n, ExpressionChannel& channel) noexcept;
    void ProcessCoder(float* left, float* right, int32_t n) noexcept;

    // Variable names in their order, for compiling on the UI thread.
    YExpressionContext names;
    std::atomic<Compiled*> pending{nullptr};
    std::atomic<Compiled*> retired{nullptr};
    // Audio thread.
    Compiled* active = nullptr;
    bool expressionValid = true;

    std::vector<YDelayLine> delays;
    // The delay a block wanted but had no room for; ProcessUpdate reserves it.
    std::atomic<int32_t> wantedDelay{0};
    std::vector<DCStage> dcStages;
    std::vector<double> rmsState;
    std::vector<double> envelopeState;
    std::vector<ExpressionChannel> expressionChannels;

    // Coefficients, recomputed when their times change (audio thread).
    double coefficientTimes[4] = {-1, -1, -1, -1};
    double rmsC = 0, rmsH = 0, envelopeA = 0, envelopeR = 0;
    double coefficientRate = 0;
    // The last applied Add, Exp and Log values, for their ramps.
    double lastAdd = 0, lastExp = 0, lastLog = 0;
};
