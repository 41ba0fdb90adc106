#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "modules/dynamics/EqualizerProcessor.h"

// A five-band equaliser prepared for c channels at 48 kHz, with helpers that
// place bands and run blocks through it, for the equaliser's block tests.
namespace EqualizerTestBands {

class Bench {
public:
    explicit Bench(int32_t channels = 2, double rate = 48000.0) : c(channels) {
        eq.bandCount = EqualizerProcessor::kEngineBandCount;
        eq.UpdateBandList(false);
        for (int32_t b = 0; b < eq.BandItemCount(); ++b) eq.Band(b).enabled = false;
        eq.Prepare(channels, rate);
        in.assign(size_t(c), std::vector<float>(8192, 0.0f));
        side = in;
    }

    // Band b as a static band of the type at f Hz and gain dB.
    EqBandItem& Place(int32_t b, int32_t type, double f, double gain) {
        EqBandItem& item = eq.Band(b);
        item.Reset();
        item.enabled = true;
        item.type = type;
        item.x = std::log10(f);
        item.y = gain;
        item.dynamics.Enabled = false;
        item.RefreshCopies();
        return item;
    }

    // Band b with dynamics whose detector follows its input at once (peak,
    // near-zero times, linear shape without threshold), so that the gain is
    // depth x level.
    EqBandItem& PlaceDynamic(int32_t b, double f, double depth, double link, int32_t mode = 2) {
        EqBandItem& item = Place(b, EqBandItem::kPeak, f, 0.0);
        EqBandDynamics& d = item.dynamics;
        d.Enabled = true;
        d.Depth = depth;
        d.Attack = 1e-9;
        d.Release = 1e-9;
        d.RMSLength = 0.0;
        d.PeakHold = 0.0;
        d.Shape = EqBandDynamics::kLinear;
        d.Mode = mode;
        d.LinkChannels = link;
        item.RefreshCopies();
        return item;
    }

    // Rebuilds and lets the next block take the new states over.
    void Rebuild() { eq.Update(); }

    // Runs n samples of in (side as side chain) out of place into out.
    void Run(int32_t n, int32_t offset = 0) {
        out.assign(size_t(c), std::vector<float>(size_t(n), 0.0f));
        std::vector<float*> i(static_cast<size_t>(c)), s(static_cast<size_t>(c)), o(static_cast<size_t>(c));
        for (int32_t k = 0; k < c; ++k) {
            i[size_t(k)] = in[size_t(k)].data() + offset;
            s[size_t(k)] = side[size_t(k)].data() + offset;
            o[size_t(k)] = out[size_t(k)].data();
        }
        eq.ProcessBlock(i.data(), s.data(), o.data(), n, c);
    }

    // Fills channel k with a sine of amplitude a at f Hz.
    void Sine(int32_t k, double a, double f) {
        for (size_t i = 0; i < in[size_t(k)].size(); ++i)
            in[size_t(k)][i] = float(a * std::sin(2.0 * M_PI * f * double(i) / 48000.0));
    }

    void Constant(int32_t k, float a) { in[size_t(k)].assign(in[size_t(k)].size(), a); }

    int32_t c;
    EqualizerProcessor eq;
    std::vector<std::vector<float>> in, side, out;
};

} // namespace EqualizerTestBands
