#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "plugin/core/YModulatorShapeFeatures.h"
#include "plugin/modulators/YGeneratorParameters.h"
#include "plugin/modulators/YModulatorSlot.h"

class YHostParameterTable;

// The parameters that only exist while a link may target them: step
// sequence, transformations, the control points of three curves, shape
// harmonics and post-processing of the modulator's generator, and (when
// offered) the harmonics generator with the first 64 harmonics.
struct YModulatorShapeParameters {
    static constexpr int32_t kStepCount = YGeneratorSettings::kStepCount;
    static constexpr int32_t kHarmonicCount = YGeneratorSettings::kHarmonicCount;
    static constexpr int32_t kSpectrumParameterCount = 64;

    YGeneratorParameter stepValues[kStepCount];
    YGeneratorStepTypeParameter stepTypes[kStepCount];
    YGeneratorParameter phase;
    YGeneratorParameter skew;
    YGeneratorParameter fullSkew;
    YGeneratorParameter halve;
    YGeneratorParameter customSample;
    YGeneratorSwitchParameter invert;
    YGeneratorModulatorSlot customShapePoints{32, 5};
    YGeneratorModulatorSlot transformPoints{32, 5};
    YGeneratorModulatorSlot amplitudeTransformPoints{32, 5};
    YGeneratorParameter harmonicLevels[kHarmonicCount];
    YGeneratorParameter harmonicPhases[kHarmonicCount];
    YGeneratorParameter scale;
    YGeneratorParameter offset;
    // The harmonics generator and its post-processing, in listing order.
    YGeneratorSpectrumParameter harmonicity;
    YGeneratorSpectrumParameter slope;
    YGeneratorSpectrumParameter fullness;
    YGeneratorSpectrumParameter fundamentalMinimum;
    YGeneratorSpectrumParameter sampleRatio;
    YGeneratorSpectrumParameter sharpen;
    YGeneratorSpectrumParameter noise;
    YGeneratorSpectrumParameter clean;
    YGeneratorSpectrumParameter compress;
    YGeneratorSpectrumParameter harmonize;
    // Entries 0..63 of the spectrum's level and phase tables.
    YGeneratorHarmonicParameter spectrumLevels[kSpectrumParameterCount];
    YGeneratorHarmonicParameter spectrumPhases[kSpectrumParameterCount];
};

// The settings of a modulator's signal generator as parameters, so that
// links (and, where allowed, the host) drive its waveform: "Shape", "Custom
// morph", "Step sequencer" and "Smoothness" always, the block of
// YModulatorShapeParameters while the generator is assignable or the "ACM"
// switch is on. A parameter's value is the setting in the generator's
// edited copy, its current value the setting in the active copy.
// The shape owns its generator's updates: it is the generator's owner,
// whose editors attach its four parameters to their knobs and leave the
// commit of their edits to it (deferredUpdate).
// Threads: set-up, the block, naming, CheckAssignable and the deferred
// update on the UI thread; the parameters' ramp sets may come from the audio
// thread (see YGeneratorParameter).
class YModulatorShape : public YEventReceiver, public YSignalGeneratorOwner {
public:
    // Which parts of the generator are offered.
    using Features = YModulatorShapeFeatures;
    // Option bits.
    // The harmonics generator's parameters exist (and, with the harmonics
    // feature, the 64 harmonics); a modulator clears it.
    static constexpr uint8_t kHarmonicGenerator = 0x01;
    // The curve-point groups are listed in the plug-in's table.
    static constexpr uint8_t kListCurvePoints = 0x02;
    // The curve points may be host-automatable (with automatableBlock).
    static constexpr uint8_t kAutomatableCurvePoints = 0x04;
    // The shape harmonics, "Scale" and "Offset" may be host-automatable (with automatableBlock).
    static constexpr uint8_t kAutomatableHarmonics = 0x08;

    YModulatorShape() = default;
    // Waits first for a deferred update that another thread is committing.
    ~YModulatorShape() override;
    YModulatorShape(const YModulatorShape&) = delete;
    YModulatorShape& operator=(const YModulatorShape&) = delete;

    // Binds the four own parameters to target (not owned), becomes its
    // owner, then makes the block when it is wanted. acm: the "ACM"
    // configuration switch.
    void Setup(YSignalGenerator& target, const YString& groupName, bool acm);
    // Makes the block while the generator is assignable or acm is on, and
    // puts it away otherwise; false only when there was none and is none.
    // A block put away is not listed, not asked and not handed out, as if
    // deleted: loads that only flip Assignable then make and delete none
    // of its hundreds of parameters. It comes back as it was made, unless
    // what it was made with changed since (then it is made again).
    bool UpdateParameterBlock(bool acm);
    // Clears the generator's Assignable flag when no parameter of the block
    // is a link target (isLinked tells), so that the next update drops it.
    template <typename IsLinked> void CheckAssignable(IsLinked isLinked);
    // Lists the parameters under the shape's name and its sections.
    void RegisterParameters(YHostParameterTable& table);

    const YString& GetName() const noexcept { return name; }
    void SetName(const YString& newName) { name = newName; }
    YModulatorShapeParameters* GetBlock() const noexcept { return blockShown ? block.get() : nullptr; }
    YSignalGenerator* GetGenerator() const noexcept { return generator; }

    // "Shape", "Custom morph", "Step sequencer" and "Smoothness".
    YAutomatable* GetSettingParameter(Setting setting) noexcept override;
    // The edited settings committed and the table rendered, waiting for the
    // generator's lock (never on the audio thread).
    void CommitDeferredUpdate(YSignalGenerator& target) override;

    int32_t version = 0;
    Features features;
    bool automatableOwn = false;
    bool automatableBlock = false;
    uint8_t options = 0x0f & ~(kHarmonicGenerator | kAutomatableCurvePoints | kAutomatableHarmonics);

    YGeneratorShapeParameter shape;
    YGeneratorParameter customMorph;
    YGeneratorParameter stepSequencer;
    YGeneratorParameter smoothness;

private:
    // The ten spectrum parameters in listing order.
    static std::array<YGeneratorSpectrumParameter*, 10> SpectrumParameters(YModulatorShapeParameters& b);
    // Binds the block's parameters to the generator's settings, group by
    // group as the features and options offer them.
    void SetupBlock(YModulatorShapeParameters& b, bool acm);
    void BindStepSequence(YModulatorShapeParameters& b);
    void BindTransformations(YModulatorShapeParameters& b);
    void BindCurves(YModulatorShapeParameters& b, bool acm);
    void BindShapeHarmonics(YModulatorShapeParameters& b);
    void BindSpectrum(YModulatorShapeParameters& b);
    // A bound parameter's version (at least least) and automatable option.
    void Finish(YAutomatable& p, int32_t least, bool automatable) const;
    // Calls f with every bound parameter of the block, in the table's
    // order, until f returns true; the curve groups come as slots.
    template <typename F, typename G> bool AnyOfBlock(F parameter, G slot) const;

    // What the block was made with: another set makes it again.
    struct BlockMaking {
        int32_t version = 0;
        Features features;
        bool automatable = false;
        uint8_t options = 0;
        bool acm = false;
        bool operator==(const BlockMaking&) const = default;
    };
    BlockMaking CurrentMaking(bool acm) const noexcept {
        return {version, features, automatableBlock, options, acm};
    }
    // The block's parameters leave the host table's marks when put away.
    void PutBlockAway();
    void OnDeferredUpdate(YShapeChangeRecord* record);

    YSignalGenerator* generator = nullptr;
    YString name;
    std::unique_ptr<YModulatorShapeParameters> block;
    bool blockShown = false;
    BlockMaking blockMaking;
};

template <typename F, typename G> bool YModulatorShape::AnyOfBlock(F parameter, G slot) const {
    YModulatorShapeParameters& b = *block;
    if (features.stepSequencer) {
        for (auto& p : b.stepValues)
            if (parameter(p)) return true;
        for (auto& p : b.stepTypes)
            if (parameter(p)) return true;
    }
    for (YAutomatable* p :
         {(YAutomatable*)&b.phase, (YAutomatable*)&b.skew, (YAutomatable*)&b.fullSkew,
          (YAutomatable*)&b.halve, (YAutomatable*)&b.invert, (YAutomatable*)&b.customSample})
        if (parameter(*p)) return true;
    if (features.customShape && slot(b.customShapePoints)) return true;
    if (features.shapeTransformations && (slot(b.transformPoints) || slot(b.amplitudeTransformPoints)))
        return true;
    if (features.shapeHarmonics) {
        for (auto& p : b.harmonicLevels)
            if (parameter(p)) return true;
        for (auto& p : b.harmonicPhases)
            if (parameter(p)) return true;
    }
    if (parameter(b.scale) || parameter(b.offset)) return true;
    if (!(options & kHarmonicGenerator)) return false;
    for (YGeneratorSpectrumParameter* p : SpectrumParameters(b))
        if (parameter(*p)) return true;
    if (features.harmonics) {
        for (auto& p : b.spectrumLevels)
            if (parameter(p)) return true;
        for (auto& p : b.spectrumPhases)
            if (parameter(p)) return true;
    }
    return false;
}

template <typename IsLinked> void YModulatorShape::CheckAssignable(IsLinked isLinked) {
    if (!generator || !generator->assignable || !block || !blockShown) return;
    const bool linked = AnyOfBlock([&](YAutomatable& p) { return bool(isLinked(p)); },
                                   [&](YModulatorSlot& s) {
                                       if (!s.GetCurve() || !s.GetCurve()->assignable) return false;
                                       for (int32_t k = 0; k < s.GetParameterCount(); ++k)
                                           if (isLinked(static_cast<YAutomatable&>(s.GetParameter(k))))
                                               return true;
                                       return false;
                                   });
    if (!linked) generator->assignable = false;
}
