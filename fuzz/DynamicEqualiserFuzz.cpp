// Reads the dynamics engine's equaliser settings ("Eq") from a settings tree
// loaded from hostile bytes into a prepared five-band equaliser, then
// rebuilds it and runs one block. Whatever the tree says: a read throws
// nothing but YException, every band value is finite and within its range,
// the cut cascades are finite, the block's output is finite, and what the
// read produced writes, reads and writes again to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/EqualizerProcessor.h"
#include "parameters/YParameterKinds.h"

namespace DynamicEqualiserFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

void CheckBand(const EqBandItem& band) {
    Check(Within(band.x, kEqMinFrequencyLog, kEqMaxFrequencyLog) && Within(band.y, -24.0, 24.0));
    Check(band.xCopy == band.x && band.yCopy == band.y && band.qCopy == band.q);
    Check(Within(band.q, 0.0, 1.0) && band.type >= 0 && band.type < EqBandItem::kTypeCount);
    Check(band.Order >= EqBandItem::kMinOrder && band.Order <= EqBandItem::kMaxOrder);
    Check(Within(band.harmonicsDepth, -1.0, 1.0) && Within(band.harmonicsSemitones, 1.0, 48.0));
    Check(band.harmonicsMaxCount >= 0 && band.harmonicsMaxCount <= EqBandItem::kHarmonicCount);
    const EqBandDynamics& d = band.dynamics;
    Check(Within(d.Depth, -24.0, 24.0) && Within(d.Attack, 0.0, 1.0) && Within(d.Release, 0.0, 10.0));
    Check(Within(d.RMSLength, 0.0, 1.0) && Within(d.PeakHold, 0.0, 1.0) && Within(d.Threshold, 0.0, 1.0));
    Check(Within(d.LevelGain, -24.0, 24.0) && Within(d.LinkChannels, 0.0, 1.0));
    Check(Within(d.DetectorDelay, 0.0, 1.0) && Within(d.Transient, 0.0, 1.0));
    Check(d.Mode >= 0 && d.Mode < EqBandDynamics::kModeCount && d.Shape >= 0 &&
          d.Shape < EqBandDynamics::kShapeCount);
    Check(Within(d.HighPass, kEqMinFrequencyLog, kEqMaxFrequencyLog) && Within(d.HighPassQ, 0.0, 1.0));
    Check(Within(d.LowPass, kEqMinFrequencyLog, kEqMaxFrequencyLog) && Within(d.LowPassQ, 0.0, 1.0));
    Check(std::isfinite(d.GainShapeShift) && std::isfinite(d.GainShapeScale) &&
          d.GainShape.GetPointCount() > 0);
    Check(d.LinkGrid.size() == 2);
    for (const std::vector<float>& row : d.LinkGrid) {
        Check(row.size() == 2);
        for (float cell : row) Check(Within(cell, 0.0, 1.0));
    }
}

void CheckCascade(const std::array<YBiquad, EqBandStateSet::kCascadeSize>& sections, int32_t count) {
    Check(count >= 0 && count <= EqBandStateSet::kCascadeSize);
    for (int32_t i = 0; i < count; i++) {
        const YBiquad& s = sections[size_t(i)];
        Check(std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2) && std::isfinite(s.A1) &&
              std::isfinite(s.A2));
    }
}

// A five-band equaliser with its cut filter parameters, prepared for stereo.
struct Equaliser {
    Equaliser() {
        for (int32_t i = 0; i < EqualizerProcessor::kSlopeCount; i++)
            names[i] = EqualizerProcessor::HighPassSlopeName(i);
        highPassType.Member().SetItems(&list, EqualizerProcessor::kSlopeCount);
        lowPassType.Member().SetItems(&list, EqualizerProcessor::kSlopeCount);
        eq.bandCount = EqualizerProcessor::kEngineBandCount;
        eq.UpdateBandList(false);
        eq.highPassFrequency = &highPass;
        eq.highPassType = &highPassType;
        eq.lowPassFrequency = &lowPass;
        eq.lowPassType = &lowPassType;
        eq.Prepare(2, 48000.0);
    }

    bool Read(YXMLItem& tree) {
        YXMLStore store{0, &tree};
        try {
            eq.StoreSettings(store);
        } catch (const YException&) {
            return false;
        } catch (...) {
            std::abort();
        }
        return true;
    }

    void Write(YXMLItem& tree) {
        YXMLStore store{YXMLStore::kWriting, &tree};
        eq.StoreSettings(store);
    }

    const char* names[EqualizerProcessor::kSlopeCount] = {};
    const char* const* list = names;
    YRangedParameter highPass{YValueCell<double>(kEqMinFrequencyLog), kEqMinFrequencyLog, kEqMaxFrequencyLog};
    YRangedParameter lowPass{YValueCell<double>(kEqMaxFrequencyLog), kEqMinFrequencyLog, kEqMaxFrequencyLog};
    YChoiceParameter highPassType{YValueCell<int32_t>(2)};
    YChoiceParameter lowPassType{YValueCell<int32_t>(2)};
    EqualizerProcessor eq;
};

} // namespace DynamicEqualiserFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DynamicEqualiserFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    Equaliser first;
    const bool complete = first.Read(tree);
    // A read stopped by the XML layer leaves the bands it read; the graph
    // limits come after the points, so only a complete read is checked whole.
    if (complete)
        for (int32_t b = 0; b < first.eq.BandItemCount(); b++) CheckBand(first.eq.Band(b));
    Check(Within(first.highPass.GetValue(), kEqMinFrequencyLog, kEqMaxFrequencyLog));
    Check(Within(first.lowPass.GetValue(), kEqMinFrequencyLog, kEqMaxFrequencyLog));
    first.eq.Update();
    first.eq.pendingReady.store(false);
    EqBandStateSet& built = first.eq.pendingStates;
    CheckCascade(built.highPass, built.highPassCount);
    CheckCascade(built.lowPass, built.lowPassCount);
    // One block through what the read built: the output stays finite.
    first.eq.Update();
    float left[256], right[256];
    for (int32_t i = 0; i < 256; i++) {
        left[i] = float(0.9 * std::sin(0.07 * i));
        right[i] = i % 64 == 0 ? 1e30f : float(0.3 * std::sin(0.5 * i));
    }
    float* io[2] = {left, right};
    first.eq.ProcessBlock(io, io, io, 256, 2);
    for (int32_t i = 0; i < 256; i++) Check(std::isfinite(left[i]) && std::isfinite(right[i]));
    if (!complete) return 0;

    YXMLItem written(YString::ConstructAnsi("Eq"));
    first.Write(written);
    Equaliser second;
    Check(second.Read(written));
    YXMLItem rewritten(YString::ConstructAnsi("Eq"));
    second.Write(rewritten);
    Check(written.Compare(rewritten) == 0);
    return 0;
}
