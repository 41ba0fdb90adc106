/*
 * Turns the equaliser's bands into one flat list of designed filter sections. UpdateFilters holds
 * the lock while it rebuilds the list from zero, either as a single band-pass for frequency
 * listening or by passing each audible band to BuildBandSections. That method works out frequency,
 * gain and section count, and adds sections through AppendSection, with inUse as the running
 * length.
 */
#include "dsp/YSideChainEq.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>

#include "runtime/YLock.h"

// The section keeps a pointer to the band but copies left and right, so a later change of those
// two shows only after the next rebuild.
void YSideChainEq::AppendSection(YHarmonics& band, YFilterSectionList& list, int32_t& inUse, int32_t type,
                                 double gain, double frequency, double q) {
    list.SetCount(inUse + 1, true);
    YFilterSection& section = list[inUse];
    section.band = &band;
    YBiquadDesign::Design(section.filter, type, gain, frequency, sampleRate, q);
    section.left = band.left;
    section.right = band.right;
    inUse++;
}

void YSideChainEq::BuildBandSections(YHarmonics& band, YFilterSectionList& list, int32_t& inUse,
                                     float gainFactor) {
    double q = EqWidthToQ(band.appliedWidth);
    // appliedX is a base-10 logarithm: 3.0 means 1000 Hz before frequencyFactor. The next line
    // holds the result between 20 Hz and 1 Hz below half the rate.
    const double f = std::pow(10.0, band.appliedX) * frequencyFactor;
    const double fd = std::max(std::min(f, sampleRate / 2.0 - 1.0), 20.0);
    double g = band.appliedY;
    // Bends the gain while 0 and 24 dB stay fixed. For 12 dB, d is 0.5: a curve of 1 gives 24 *
    // 0.5^4 = 1.5 dB, a curve of -1 gives 22.5 dB. The sign is put back afterwards.
    if (gainCurve != 0.0f) {
        const double c = gainCurve, d = std::fabs(g) / 24.0;
        const double bent = c > 0.0
                                ? 24.0 * (d * (1.0 - c) + c * d * d * d * d)
                                : 24.0 * (d * (1.0 - 3.0 * c) + d * d * (6.0 * c - 4.0 * c * d + c * d * d));
        g = std::copysign(bent, g);
    }
    g *= gainFactor;
    const int32_t type = band.type;
    int32_t n = 0;
    if (type >= YBiquad::kLowPass && type <= YBiquad::kAllPass)
        n = std::clamp(band.order, 0, YHarmonics::kMaxOrder) + 1;
    else if (type >= YBiquad::kPeak && type <= YBiquad::kHighShelf)
        n = std::clamp(band.harmonicsMaxCount, 0, YHarmonics::kHarmonicCount) + 1;

    if ((autoListen || temporaryListen) && listenedBand >= 0) {
        if (type <= YBiquad::kHighShelf || type == YBiquad::kNotch || type == YBiquad::kAllPass) {
            if (type < 0) return;
            // One section passing H - 1: what the band adds or removes.
            const double listenGain = std::fabs(20.0 * std::log10(std::pow(10.0, g / 20.0) + 1.0));
            // Adding 1 to the gain factor makes up for the 1 subtracted below: a factor of 2 (6.02
            // dB) is designed as 3 (9.54 dB). The sum exceeds 1 for a cut as well, so the design
            // gain is positive.
            AppendSection(band, list, inUse, type, listenGain, fd, q);
            YBiquad& filter = list[inUse - 1].filter;
            // H - 1 has the numerator B - A. A1 and A2 hold the feedback terms with reversed sign,
            // so adding them subtracts the denominator.
            filter.b0 -= 1.0;
            filter.b1 += filter.A1;
            filter.b2 += filter.A2;
        } else if (type <= YBiquad::kBandPass) {
            // A low-pass is heard through the matching high-pass and the other way round. The
            // index needs the pass types to be consecutive from kLowPass, in this order.
            static constexpr int32_t kComplement[] = {YBiquad::kHighPass, YBiquad::kLowPass,
                                                      YBiquad::kHighPass6, YBiquad::kLowPass6,
                                                      YBiquad::kBandPass};
            list.SetCount(inUse + n + 1, true);
            for (int32_t i = 0; i < n; i++)
                AppendSection(band, list, inUse, kComplement[type - YBiquad::kLowPass], std::fabs(g), fd, q);
        }
        return;
    }
    if (n <= 0) return;
    AppendSection(band, list, inUse, type, g, fd, q);
    if (type > YBiquad::kHighShelf) {
        // Each further order repeats the same design, if its harmonicEnabled switch is on.
        for (int32_t i = 0; i < n - 1; i++)
            if (band.harmonicEnabled[size_t(i)]) AppendSection(band, list, inUse, type, g, fd, q);
        return;
    }
    double frequency = fd, gain = g;
    double s = band.harmonicsSemitones;
    const bool octaves = std::fabs(s - 12.0) < 1e-10;
    const bool folding = parallelSwitch && parallelMode != 0;
    for (int32_t i = 0; i < n - 1; i++) {
        // The depth scales decibels: 12 dB at depth 0.5 gives 6, 3, 1.5. Gain and frequency
        // advance for a disabled harmonic too, so the later ones keep their places.
        gain *= band.harmonicsDepth;
        if (!(std::fabs(gain) >= 0.001)) break;
        if (!band.harmonicsLinear) {
            frequency = octaves ? 2.0 * frequency : frequency * std::pow(2.0, s / 12.0);
        } else {
            // From 1000 Hz with 12 semitones this gives 2000, 3000, 4000 Hz, where the other
            // branch gives 2000, 4000, 8000. Q moves towards 20, for example 1, 2.9, 4.61.
            const double k = i + 2;
            frequency = octaves ? k * fd : fd * std::pow(k, std::pow(2.0, s / 12.0) / 2.0);
            q = 0.9 * q + 2.0;
        }
        if (folding) {
            if (frequency >= 22050.0) {
                const double octave = std::log2(frequency);
                // Folds into 32..64 Hz by whole octaves: 24000 Hz becomes 46.875 Hz. The series
                // ends once it comes within 10 Hz of the band itself.
                frequency = std::pow(2.0, 5.0 + (octave - std::floor(octave)));
            }
            if (std::fabs(frequency - fd) < 10.0) break;
        } else if (!(frequency < sampleRate / 2.0)) {
            break;
        }
        if (band.harmonicEnabled[size_t(i)]) AppendSection(band, list, inUse, type, gain, frequency, q);
    }
}

void YSideChainEq::UpdateFilters() {
    if (!(sampleRate >= 1.0)) return;
    {
        YScopedLock hold = YScopedLock::IfAny(lock);
        UpdateCascades();
        sectionCount = 0;
        int32_t first = 0, last = std::min(bandCount, int32_t(bands.size())) - 1;
        if ((autoListen || temporaryListen) && listenedBand >= 0) {
            first = last = std::clamp(listenedBand, 0, std::max(last, 0));
            // Without bands the clamp above yields index 0, so last drops to -1 and the loop below
            // does not run.
            if (last >= int32_t(bands.size())) last = -1;
        }
        bool specific = false;
        if (frequencyListen) {
            const double q = EqWidthToQ(listenWidth);
            sections.SetCount(1, true);
            YFilterSection& section = sections[0];
            // This section belongs to no band, so code that walks the list must accept a null
            // band.
            section.band = nullptr;
            YBiquadDesign::Design(section.filter, YBiquad::kBandPass, 0.0,
                                  std::min(0.499 * sampleRate, listenFrequency), sampleRate, q);
            section.left = section.right = true;
            sectionCount = 1;
        } else if (gainScale > 1e-10f) {
            for (int32_t i = first; i <= last; i++) {
                YHarmonics& band = *bands[size_t(i)];
                if (!band.enabled || band.mute) continue;
                BuildBandSections(band, sections, sectionCount, gainScale);
                if (channels >= 2 && (!band.left || !band.right)) specific = true;
            }
        }
        sections.SetCount(sectionCount, true);
        displayChanged = true;
        if (channelTracking) channelSpecific = specific;
    }
    // Posted after the scope has released the lock.
    PostDisplayChanged();
}
