#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "parameters/YExpression.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YTextParameter.h"

class YUtilitySetup;

// The expression text of the utility: hosts see the file-name form of the
// text (after the last '\' or '/', cut before the last '.').
class YExpressionTextParameter : public YTextParameter {
public:
    YString GetText() const override;
};

// The utility's Expression section: a per-sample expression of the input,
// the last four inputs and outputs, two parameters, the sample rate and the
// sample index, its output held to -1 .. +1.
// Threads: the text is compiled on the UI thread (its change handler) and
// handed to the audio thread through atomics; the audio thread retires the
// expression it replaces and the UI thread frees it (CollectRetired).
// Prepare on the set-up path; TakeNewest and Process on the audio thread,
// where they never allocate, wait or throw (inline: every block passes them).
class YUtilityExpression {
public:
    YUtilityExpression();
    ~YUtilityExpression();
    YUtilityExpression(const YUtilityExpression&) = delete;
    YUtilityExpression& operator=(const YUtilityExpression&) = delete;

    void Create(YUtilitySetup& setup);
    // Variables for channels, the sample rate in "SR".
    void Prepare(int32_t channels, double sampleRate);
    // Frees what the audio thread retired. UI thread.
    void CollectRetired();
    // Takes the newest compiled expression once the last one retired has
    // been freed; true when one was retired now (CollectRetired frees it).
    bool TakeNewest() noexcept {
        if (!pending.load(std::memory_order_acquire) || retired.load(std::memory_order_acquire)) return false;
        Compiled* old = active;
        active = pending.exchange(nullptr, std::memory_order_acq_rel);
        retired.store(old, std::memory_order_release);
        return old != nullptr;
    }
    // count channels in place, when the section is on and an expression compiled.
    void Process(float* const* outputs, int32_t count, int32_t n) noexcept {
        if (!expressionEnabled.IsOn() || !active || !active->tree) return;
        for (int32_t c = 0; c < count; ++c) Process(outputs[c], n, channels[size_t(c)]);
    }

    // Whether the last text compiled. UI thread.
    bool IsValid() const noexcept { return valid; }
    // Whether blocks run an expression: on, valid and not empty. UI thread.
    bool RingsForever() const noexcept;

    YSectionParameter& Enabled() noexcept { return expressionEnabled; }
    YExpressionTextParameter& Text() noexcept { return expression; }
    YPercentParameter& Parameter1() noexcept { return parameter1; }
    YPercentParameter& Parameter2() noexcept { return parameter2; }

private:
    // A compiled expression; the tree may be null (no expression).
    struct Compiled {
        std::unique_ptr<YExpressionNode> tree;
    };
    // The slots of one channel's expression variables.
    struct Channel {
        std::unique_ptr<YExpressionContext> context;
        double* x[5] = {};
        double* y[5] = {};
        double* p1 = nullptr;
        double* p2 = nullptr;
        double* n = nullptr;
    };

    // Compiles text and hands it to the audio thread. UI thread.
    void Compile(const YString& text);
    void Process(float* x, int32_t n, Channel& channel) noexcept;

    YSectionParameter expressionEnabled;
    YExpressionTextParameter expression;
    YPercentParameter parameter1;
    YPercentParameter parameter2;

    // Variable names in their order, for compiling on the UI thread.
    YExpressionContext names;
    std::atomic<Compiled*> pending{nullptr};
    std::atomic<Compiled*> retired{nullptr};
    // Audio thread.
    Compiled* active = nullptr;
    bool valid = true;
    std::vector<Channel> channels;
};
