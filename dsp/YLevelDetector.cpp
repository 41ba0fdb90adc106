#include "dsp/YLevelDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/YLevelFollower.h"

namespace YLevelDetectorDetail {

// Below this a state is flushed to 0 rather than left to decay into denormals.
constexpr double kFlushBelow = 1e-30;

double Settle(double v) noexcept {
    return std::isfinite(v) && std::fabs(v) >= kFlushBelow ? v : 0.0;
}

} // namespace YLevelDetectorDetail

YLevelDetector::YLevelDetector() {
    RMSWindow.SetLength(1);
    HoldBuffer.SetLength(1, true);
    Reset();
}

void YLevelDetector::Reset() noexcept {
    Value = Output = 0;
    FellSinceAsked = false;
    Counter = 0;
    BlockMaximum = AttackCoefficient = ReleaseCoefficient = AutoReleaseTime = 0;
    RMSWindow.Reset();
    HoldBuffer.Clear();
}

int32_t YLevelDetector::Configure(const YLevelFollower& f) {
    Counter = 0;
    Follower = &f;
    AttackCoefficient = f.AttackCoefficient;
    if (!f.RMSOff && f.TrueRMS) RMSWindow.SetLength(f.RMSSamples);
    if (f.HoldActive) HoldBuffer.SetLength(f.HoldSamples + 1, false);
    switch (f.ReleaseTimeMode) {
    case 1:
    case 2:
        AutoReleaseTime = 0;
        break;
    case 0:
        ReleaseCoefficient = f.ManualReleaseCoefficient;
        break;
    default:
        break;
    }
    // A detector that holds no signal (just reset, or after silence) takes
    // its release time now, as silence would give it at the next recompute,
    // rather than releasing at once until then. So a plug-in that
    // sleeps through silence from its set-up wakes with the release a
    // processed silence leaves.
    if (f.ReleaseTimeMode != 0 && f.ReleaseTimeFunction && Value == 0 && Output == 0) {
        Counter = kReleasePeriod - 1;
        ReleaseCoefficient = f.ReleaseTimeFunction(f.ReleaseTime, *this, ReleaseCoefficient, 0.0);
        Counter = 0;
    }
    return f.ReleaseTimeMode;
}

bool YLevelDetector::ConfigureInPlace(const YLevelFollower& f) noexcept {
    if (!f.RMSOff && f.TrueRMS && !RMSWindow.FitsInPlace(f.RMSSamples)) return false;
    if (f.HoldActive && !HoldBuffer.FitsInPlace(f.HoldSamples + 1)) return false;
    try {
        Configure(f);
    } catch (...) {
        return false; // cannot happen: every size fits
    }
    return true;
}

void YLevelDetector::Process(const YLevelFollower& f, float* block, int32_t count) noexcept {
    if (count < 1 || !f.EnvelopeRunner || !f.ReleaseTimeFunction) return;
    if (!Follower) Follower = &f;
    double logOutput = std::log(Output + 1e-15);
    double maximum = 0;
    for (int32_t done = 0; done < count; done += kChunk) {
        const int32_t n = std::min(kChunk, count - done);
        ProcessChunk(f, block + done, n, logOutput);
        maximum = std::max(maximum, double(*std::max_element(block + done, block + done + n)));
    }
    BlockMaximum = maximum;
    Value = YLevelDetectorDetail::Settle(Value);
    Output = YLevelDetectorDetail::Settle(Output);
    if (!std::isfinite(ReleaseCoefficient) || ReleaseCoefficient < 0 || ReleaseCoefficient >= 1)
        ReleaseCoefficient = 0;
    if (!std::isfinite(AutoReleaseTime)) AutoReleaseTime = 0;
}

void YLevelDetector::ProcessChunk(const YLevelFollower& f, float* block, int32_t n, double& Lf) noexcept {
    // NaN and negatives read as silence, infinities and overloads as the largest level.
    for (int32_t i = 0; i < n; ++i) {
        const float p = block[i];
        block[i] = p >= 0 ? std::min(p, kLargestPower) : 0.0f;
    }

    // Power-domain detection.
    const bool decayingHold = !f.HoldActive && f.HoldSamples >= 1;
    if (!f.RMSOff && !decayingHold) {
        if (!f.TrueRMS) {
            double v = Value;
            for (int32_t i = 0; i < n; ++i) {
                v = f.RMSFeedback * v + f.RMSInputWeight * double(block[i]);
                block[i] = float(v);
            }
            Value = v;
        } else {
            RMSWindow.Process(block, block, n);
        }
    } else if (!f.RMSOff) {
        double v = Value;
        if (!f.TrueRMS) {
            const float weight = float(f.RMSInputWeight);
            for (int32_t i = 0; i < n; ++i) {
                v = std::max(v * f.RMSFeedback + double(block[i] * weight), v * f.HoldDecay);
                block[i] = float(v);
            }
        } else if (RMSWindow.GetLength() > 0) {
            float* ring = RMSWindow.Ring();
            const int32_t length = RMSWindow.GetLength();
            const double inverse = RMSWindow.GetInverseLength();
            int32_t at = RMSWindow.Position();
            double sum = RMSWindow.Sum();
            for (int32_t i = 0; i < n; ++i) {
                const float oldest = ring[at];
                ring[at] = block[i];
                sum = double(block[i]) + (sum - double(oldest));
                if (++at == length) at = 0;
                v = std::max(std::max(v * f.HoldDecay, 0.0), inverse * sum);
                block[i] = float(v);
            }
            RMSWindow.Position() = at;
            RMSWindow.Sum() = sum;
        }
        Value = v;
    } else if (decayingHold) {
        double v = Value;
        for (int32_t i = 0; i < n; ++i) {
            v = std::max(double(block[i]), v * f.HoldDecay);
            block[i] = float(v);
        }
        Value = v;
    }

    // Amplitude domain, then the true hold.
    for (int32_t i = 0; i < n; ++i) block[i] = std::sqrt(block[i]);
    if (f.HoldActive) HoldBuffer.Hold(block, n);

    // Envelope.
    double out = f.EnvelopeRunner(f, *this, block, n, Lf);
    if (!std::isfinite(out) || !std::isfinite(Lf)) {
        // A curve or a state gone wrong: start again from silence.
        out = 0;
        Lf = std::log(1e-15);
        for (int32_t i = 0; i < n; ++i)
            if (!std::isfinite(block[i])) block[i] = 0;
    }
    if (out < Output - 1e-8) FellSinceAsked = true;
    Output = out;
    if (!std::isfinite(Value)) Value = 0;
}

void YLevelDetector::ProcessLinked(const YLevelFollower& f, const float* const* inputs, float* const* outputs,
                                   int32_t count, int32_t channels, YLevelDetector* detectors,
                                   double link) noexcept {
    if (count < 1 || channels < 1) return;
    if (std::fabs(link - 1) < 1e-10 && channels > 1) {
        // One shared level: the mean of the squares, followed by detector 0.
        const float scale = float(1.0 / channels);
        if (channels == 2) {
            // A pair in one loop that the compiler vectorises; the same sums.
            const float* a = inputs[0];
            const float* b = inputs[1];
            float* out = outputs[0];
            for (int32_t i = 0; i < count; ++i) out[i] = scale * (a[i] * a[i] + b[i] * b[i]);
        } else {
            for (int32_t i = 0; i < count; ++i) {
                float sum = 0;
                for (int32_t c = 0; c < channels; ++c) sum += inputs[c][i] * inputs[c][i];
                outputs[0][i] = scale * sum;
            }
        }
        detectors[0].Process(f, outputs[0], count);
        for (int32_t c = 1; c < channels; ++c)
            if (outputs[c] != outputs[0]) std::memcpy(outputs[c], outputs[0], sizeof(float) * size_t(count));
        return;
    }
    if (channels == 1 || std::fabs(link) < 1e-10) {
        for (int32_t c = 0; c < channels; ++c) {
            for (int32_t i = 0; i < count; ++i) outputs[c][i] = inputs[c][i] * inputs[c][i];
            detectors[c].Process(f, outputs[c], count);
        }
        return;
    }
    // Partial link: own x s_j + other x (the other channels' squares), worked
    // as (own - other) x s_j + other x (sum of all squares) so that an output
    // may be its own input; every channel's mix of a chunk is made before any
    // detector runs over it.
    const float w = float(1.0 / channels);
    const float own = float(1 - link + link * w);
    const float other = float(link * w);
    float total[kChunk];
    for (int32_t done = 0; done < count; done += kChunk) {
        const int32_t n = std::min(kChunk, count - done);
        std::fill(total, total + n, 0.0f);
        for (int32_t c = 0; c < channels; ++c) {
            const float* in = inputs[c] + done;
            for (int32_t i = 0; i < n; ++i) total[i] += in[i] * in[i];
        }
        for (int32_t c = 0; c < channels; ++c) {
            const float* in = inputs[c] + done;
            float* out = outputs[c] + done;
            for (int32_t i = 0; i < n; ++i) out[i] = (own - other) * (in[i] * in[i]) + other * total[i];
        }
        for (int32_t c = 0; c < channels; ++c) detectors[c].Process(f, outputs[c] + done, n);
    }
    if (count > kChunk)
        for (int32_t c = 0; c < channels; ++c)
            detectors[c].BlockMaximum = double(*std::max_element(outputs[c], outputs[c] + count));
}

bool YLevelDetector::FollowersSettled(int32_t count, YLevelDetector* detectors) noexcept {
    bool settled = true;
    for (int32_t i = 0; i < count; ++i) {
        YLevelDetector& d = detectors[i];
        if (d.FellSinceAsked && d.Output >= 1e-5) settled = false;
        d.FellSinceAsked = false;
    }
    return settled;
}
