/*
 * Binds the settings of one signal generator to parameters, most of them with an edited and an
 * active copy behind one object. Setup comes first: it attaches the generator and the four own
 * parameters, then UpdateParameterBlock makes, brings back or hides the large block. SetupBlock
 * fills a new block through the Bind methods, and RegisterParameters later walks the same groups
 * to list them. Edits posted by the generator take a separate path through OnDeferredUpdate, which
 * commits them and renders the table. Features and options choose the groups, so binding, listing
 * and AnyOfBlock have to test the same conditions.
 */
#include "plugin/modulators/YModulatorShape.h"

#include <algorithm>

#include "plugin/core/YHostParameterTable.h"

namespace YModulatorShapeDetail {

// "Value 1", "Shape 32": a prefix and a number counted from 1.
YString Numbered(const char* prefix, int32_t n) {
    // Gives "Value 1" only when prefix ends in its own space; nothing is put between the two
    // parts.
    YString text = YString::ConstructAnsi(prefix);
    text.Append(YString::FromInteger(n));
    return text;
}

} // namespace YModulatorShapeDetail

using namespace YModulatorShapeDetail;

// The wait has to come before anything else, since a running handler still uses generator and this
// object. The generator is not owned but is written to here, so it must still exist when its shape
// goes. Its owner is cleared only if it is still this shape, which leaves a generator that another
// shape has taken over alone.
YModulatorShape::~YModulatorShape() {
    // The GUI tick may be committing a posted update here while a host's
    // load deletes the modulator on its own thread.
    DisconnectAllAndWait();
    // The generator may outlive its shape: it goes back to committing itself.
    if (generator && generator->owner == this) generator->owner = nullptr;
    block.reset();
}

// May be called again, with the same or another generator: the earlier connection is dropped
// before the new one is made, so one posted update does not reach the handler twice.
void YModulatorShape::Setup(YSignalGenerator& target, const YString& groupName, bool acm) {
    if (generator) {
        generator->deferredUpdate.Disconnect(this);
        if (generator->owner == this) generator->owner = nullptr;
    }
    generator = &target;
    target.owner = this;
    target.deferredUpdate.ConnectMethod(this, &YModulatorShape::OnDeferredUpdate);
    name = groupName;
    YGeneratorSettings& e = target.edited;
    YGeneratorSettings& a = target.active;
    shape.Bind(target, "Shape");
    customMorph.Bind(target, "Custom morph", 0, 1, 0, e.customShapeDepth, a.customShapeDepth);
    stepSequencer.Bind(target, "Step sequencer", 0, 1, 0, e.stepDepth, a.stepDepth);
    smoothness.Bind(target, "Smoothness", 0, 1, 0, e.smoothness, a.smoothness);
    for (YAutomatable* p : {(YAutomatable*)&shape, (YAutomatable*)&customMorph, (YAutomatable*)&stepSequencer,
                            (YAutomatable*)&smoothness}) {
        // A negative version counts as 0 here. The four own parameters follow automatableOwn,
        // independent of automatableBlock, which governs the block.
        p->SetVersion(std::max(0, version));
        p->SetOption(YParameterFlags::kAutomatable, automatableOwn);
    }
    UpdateParameterBlock(acm);
}

// The result tells whether there is a block now or was one until this call, so hiding a block also
// returns true. Only a call that finds none on show and wants none, or one before Setup, returns
// false.
bool YModulatorShape::UpdateParameterBlock(bool acm) {
    if (!generator) return false;
    if (!generator->assignable && !acm) {
        if (!block || !blockShown) return false;
        PutBlockAway();
        return true;
    }
    // A block on show is kept without comparing what it was made with; that comparison waits until
    // a hidden block is wanted again.
    if (block && blockShown) return true;
    const BlockMaking making = CurrentMaking(acm);
    if (!block || !(making == blockMaking)) {
        // The old block goes before the new one is built, so two sets of parameters are never
        // bound to the same settings at once. The new one is stored only after SetupBlock has
        // finished; if that throws, block stays null and the next call starts afresh.
        block.reset();
        auto fresh = std::make_unique<YModulatorShapeParameters>();
        SetupBlock(*fresh, acm);
        block = std::move(fresh);
        blockMaking = making;
    }
    // Set last, so GetBlock returns null until the binding is complete. Bringing a block back does
    // not restore the kInHostTable marks that PutBlockAway cleared; its parameters have to go
    // through RegisterParameters again.
    blockShown = true;
    return true;
}

YAutomatable* YModulatorShape::GetSettingParameter(Setting setting) noexcept {
    // Before Setup the four parameters are bound to nothing, so none is handed out. Settings
    // without a parameter of their own give null as well.
    if (!generator) return nullptr;
    switch (setting) {
    case kShape:
        return &shape;
    case kCustomDepth:
        return &customMorph;
    case kStepDepth:
        return &stepSequencer;
    case kSmoothness:
        return &smoothness;
    default:
        return nullptr;
    }
}

void YModulatorShape::CommitDeferredUpdate(YSignalGenerator& target) {
    // The commit precedes the rendering, so that the table is made after the edited settings have
    // been taken over.
    target.CommitPending();
    target.UpdateTable();
}

void YModulatorShape::OnDeferredUpdate(YShapeChangeRecord* record) {
    // Posted by the generator's editors; runs on the GUI tick.
    if (generator && record && record->generator == generator) CommitDeferredUpdate(*generator);
}

// Needs an existing block, as AnyOfBlock dereferences it unchecked; the caller tests for that.
// Both callbacks return false because true would end the walk and leave the remaining parameters
// marked.
void YModulatorShape::PutBlockAway() {
    blockShown = false;
    AnyOfBlock(
        [](YAutomatable& p) {
            p.SetOption(YParameterFlags::kInHostTable, false);
            return false;
        },
        [](YModulatorSlot& s) {
            // Clears the mark on all of the slot's parameters, whether or not its curve is
            // assignable; CheckAssignable, in contrast, passes over curves that are not.
            for (int32_t k = 0; k < s.GetParameterCount(); ++k)
                static_cast<YAutomatable&>(s.GetParameter(k)).SetOption(YParameterFlags::kInHostTable, false);
            return false;
        });
}

void YModulatorShape::SetupBlock(YModulatorShapeParameters& b, bool acm) {
    if (features.stepSequencer) BindStepSequence(b);
    BindTransformations(b);
    BindCurves(b, acm);
    if (features.shapeHarmonics) BindShapeHarmonics(b);
    YSignalGenerator& g = *generator;
    // Both the flag and the option bit are needed. The default options come to 0x02,
    // kListCurvePoints alone, so by default "Scale" and "Offset" stay out of automation even with
    // automatableBlock on.
    const bool harmonicsAutomatable = automatableBlock && (options & kAutomatableHarmonics);
    b.scale.BindRanged(g, "Scale", 0, 10, g.edited.postScale, g.active.postScale);
    b.offset.BindRanged(g, "Offset", -1, 1, g.edited.postAdd, g.active.postAdd);
    Finish(b.scale, 110500, harmonicsAutomatable);
    Finish(b.offset, 110500, harmonicsAutomatable);
    if (options & kHarmonicGenerator) BindSpectrum(b);
}

void YModulatorShape::Finish(YAutomatable& p, int32_t least, bool automatable) const {
    // The larger of the two versions wins. With version 90000, a step value (least 78) gets 90000,
    // while "Scale" (least 110500) keeps 110500.
    p.SetVersion(std::max(least, version));
    p.SetOption(YParameterFlags::kAutomatable, automatable);
}

void YModulatorShape::BindStepSequence(YModulatorShapeParameters& b) {
    YSignalGenerator& g = *generator;
    for (int32_t i = 0; i < YModulatorShapeParameters::kStepCount; ++i) {
        // Names count from 1 and indices from 0, so stepValues[0] is "Value 1". The UTF-8 text is
        // a temporary that lasts until the end of this statement, so its pointer is good for the
        // Bind call only.
        b.stepValues[i].Bind(g, Numbered("Value ", i + 1).ToUtf8().c_str(), -1, 1, 0, g.edited.stepLevels[i],
                             g.active.stepLevels[i]);
        Finish(b.stepValues[i], 78, automatableBlock);
    }
    for (int32_t i = 0; i < YModulatorShapeParameters::kStepCount; ++i) {
        b.stepTypes[i].Bind(g, Numbered("Shape ", i + 1).ToUtf8().c_str(), i);
        Finish(b.stepTypes[i], 78, automatableBlock);
    }
}

void YModulatorShape::BindTransformations(YModulatorShapeParameters& b) {
    YSignalGenerator& g = *generator;
    YGeneratorSettings& e = g.edited;
    YGeneratorSettings& a = g.active;
    b.phase.BindRanged(g, "Phase", -1, 1, e.phase, a.phase);
    b.skew.BindRanged(g, "Skew", -1, 1, e.skew, a.skew);
    b.fullSkew.BindRanged(g, "Full skew", -1, 1, e.fullSkew, a.fullSkew);
    b.halve.BindRanged(g, "Halve", -1, 1, e.halve, a.halve);
    for (YAutomatable* p : {(YAutomatable*)&b.phase, (YAutomatable*)&b.skew, (YAutomatable*)&b.fullSkew,
                            (YAutomatable*)&b.halve})
        Finish(*p, 78, automatableBlock);
    // Unlike its neighbours, this switch is bound to a single field of the generator, not to an
    // edited and active pair.
    b.invert.Bind(g, "Invert", g.invert, false);
    Finish(b.invert, 150000, automatableBlock);
    b.customSample.BindRanged(g, "Custom sample", 0, 1, e.sampleDepth, a.sampleDepth);
    // Never automatable, whatever automatableBlock says.
    Finish(b.customSample, 130300, false);
}

void YModulatorShape::BindCurves(YModulatorShapeParameters& b, bool acm) {
    YSignalGenerator& g = *generator;
    // The curve groups keep their version as it is.
    const bool pointsAutomatable = automatableBlock && (options & kAutomatableCurvePoints);
    auto curve = [&](YGeneratorModulatorSlot& slot, YEnvelope& envelope) {
        slot.generator = &g;
        // Set directly instead of through Finish, so a shape with version 150000 still has its
        // curve points at 90000.
        slot.version = 90000;
        slot.automatable = pointsAutomatable;
        // The slot starts with an empty name; RegisterParameters names it just before listing it.
        // Since acm is passed on to the slot, it is part of BlockMaking, and a hidden block made
        // with the other value is built again.
        slot.Setup(envelope, YString(), acm);
    };
    if (features.customShape) curve(b.customShapePoints, g.customShape);
    if (features.shapeTransformations) {
        curve(b.transformPoints, g.shapeTransform);
        curve(b.amplitudeTransformPoints, g.amplitudeTransform);
    }
}

void YModulatorShape::BindShapeHarmonics(YModulatorShapeParameters& b) {
    YSignalGenerator& g = *generator;
    const bool harmonicsAutomatable = automatableBlock && (options & kAutomatableHarmonics);
    for (int32_t k = 0; k < YModulatorShapeParameters::kHarmonicCount; ++k) {
        b.harmonicLevels[k].BindRanged(g, Numbered("Level ", k + 1).ToUtf8().c_str(), -1, 1,
                                       g.edited.harmonics[k], g.active.harmonics[k]);
        Finish(b.harmonicLevels[k], 78, harmonicsAutomatable);
        b.harmonicPhases[k].Bind(g, Numbered("Phase ", k + 1).ToUtf8().c_str(), 0, 1, 0,
                                 g.edited.harmonicPhases[k], g.active.harmonicPhases[k]);
        Finish(b.harmonicPhases[k], 78, harmonicsAutomatable);
    }
}

void YModulatorShape::BindSpectrum(YModulatorShapeParameters& b) {
    YSignalGenerator& g = *generator;
    const int32_t spectrumVersion = g.highFrequencyMode ? 78 : 90000;
    YHarmonicSpectrum& es = g.editedSpectrum;
    YHarmonicSpectrum& as = g.activeSpectrum;
    // Harmonicity, slope and sharpen start at the generator's values, the
    // others at 0.
    struct Row {
        YGeneratorSpectrumParameter& parameter;
        const char* name;
        // A member pointer lets one row pick the same field from both the edited and the active
        // spectrum, so the two cannot get mismatched.
        double YHarmonicSpectrum::*setting;
        bool bipolar;
    };
    const Row rows[] = {
        {b.harmonicity, "Harmonicity", &YHarmonicSpectrum::harmonicity, true},
        {b.slope, "Slope", &YHarmonicSpectrum::slope, true},
        {b.fullness, "Fullness", &YHarmonicSpectrum::fullness, false},
        {b.fundamentalMinimum, "Fundamental minimum", &YHarmonicSpectrum::fundamentalMinimum, false},
        {b.sampleRatio, "Sample ratio", &YHarmonicSpectrum::sampleRatio, false},
        {b.sharpen, "Sharpen", &YHarmonicSpectrum::sharpen, true},
        {b.noise, "Noise", &YHarmonicSpectrum::noise, false},
        {b.clean, "Clean", &YHarmonicSpectrum::clean, false},
        {b.compress, "Compress", &YHarmonicSpectrum::compress, false},
        {b.harmonize, "Harmonize", &YHarmonicSpectrum::harmonize, false},
    };
    for (const Row& row : rows) {
        if (row.bipolar)
            row.parameter.BindRanged(g, row.name, -1, 1, es.*row.setting, as.*row.setting);
        else
            row.parameter.Bind(g, row.name, 0, 1, 0, es.*row.setting, as.*row.setting);
        Finish(row.parameter, spectrumVersion, automatableBlock);
    }
    // The harmonics feature has an effect only together with kHarmonicGenerator, because
    // SetupBlock does not call this method without that bit.
    if (!features.harmonics) return;
    for (int32_t k = 0; k < YModulatorShapeParameters::kSpectrumParameterCount; ++k) {
        // The shape harmonics use the names "Level 1" and "Phase 1" too; only the group,
        // "Harmonics" or "Shape harmonics", tells them apart in the listing.
        b.spectrumLevels[k].Bind(g, Numbered("Level ", k + 1).ToUtf8().c_str(), es.magnitudes[k],
                                 as.magnitudes[k]);
        Finish(b.spectrumLevels[k], spectrumVersion, automatableBlock);
        b.spectrumPhases[k].Bind(g, Numbered("Phase ", k + 1).ToUtf8().c_str(), es.phases[k], as.phases[k]);
        Finish(b.spectrumPhases[k], spectrumVersion, automatableBlock);
    }
}

std::array<YGeneratorSpectrumParameter*, 10>
YModulatorShape::SpectrumParameters(YModulatorShapeParameters& b) {
    // The order matters: RegisterParameters splits the array by index, 0 to 4 (up to sampleRatio)
    // for "Generator" and 5 to 9 (from sharpen) for "Post-processor". The pointers lead into b and
    // last no longer than it does.
    return {&b.harmonicity, &b.slope, &b.fullness, &b.fundamentalMinimum, &b.sampleRatio,
            &b.sharpen,     &b.noise, &b.clean,    &b.compress,           &b.harmonize};
}

void YModulatorShape::RegisterParameters(YHostParameterTable& table) {
    auto add = [&](YAutomatable& p, const YString& group) {
        table.RegisterParameter(&p, group, p.GetVersion(), p.HasOption(YParameterFlags::kAutomatable) ? 1 : 0,
                                true);
    };
    add(shape, name);
    add(customMorph, name);
    add(stepSequencer, name);
    add(smoothness, name);
    // The own parameters are listed in any case; a hidden block is skipped although its parameters
    // still exist.
    if (!block || !blockShown) return;
    YModulatorShapeParameters& b = *block;
    add(b.customSample, name);
    auto section = [&](const char* text) {
        const YString part = YString::ConstructAnsi(text);
        // A shape without a name lists its sections under the plain section text, with no leading
        // dash. The text is built at listing time, so SetName shows in the groups only after the
        // next registration.
        return name.IsEmpty() ? part : JoinWithDash(name, part);
    };
    if (features.stepSequencer) {
        const YString group = section("Step sequencer");
        for (auto& p : b.stepValues) add(p, group);
        for (auto& p : b.stepTypes) add(p, group);
    }
    const YString transformations = section("Transformations");
    for (YAutomatable* p : {(YAutomatable*)&b.phase, (YAutomatable*)&b.skew, (YAutomatable*)&b.fullSkew,
                            (YAutomatable*)&b.halve, (YAutomatable*)&b.invert})
        add(*p, transformations);
    auto points = [&](YGeneratorModulatorSlot& slot, const char* text) {
        // The name has to be set before the slot lists its parameters, as the slot was set up
        // without one.
        slot.SetName(section(text));
        slot.RegisterParameters(table);
    };
    // Without this bit the curve points are still bound, and AnyOfBlock still visits them, so a
    // link to one keeps the generator assignable.
    if (options & kListCurvePoints) {
        if (features.customShape) points(b.customShapePoints, "Custom shape");
        if (features.shapeTransformations) {
            points(b.transformPoints, "Shape transformation");
            points(b.amplitudeTransformPoints, "Shape amplitude transformation");
        }
    }
    if (features.shapeHarmonics) {
        const YString group = section("Shape harmonics");
        for (int32_t k = 0; k < YModulatorShapeParameters::kHarmonicCount; ++k) {
            add(b.harmonicLevels[k], group);
            add(b.harmonicPhases[k], group);
        }
    }
    const YString post = section("Shape post-processing");
    add(b.scale, post);
    add(b.offset, post);
    // Repeats the condition under which SetupBlock binds the spectrum; past this point the
    // parameters would otherwise be listed unbound.
    if (!(options & kHarmonicGenerator)) return;
    const auto spectrum = SpectrumParameters(b);
    const YString generatorGroup = section("Generator");
    for (int32_t i = 0; i < 5; ++i) add(*spectrum[size_t(i)], generatorGroup);
    const YString postProcessor = section("Post-processor");
    for (int32_t i = 5; i < 10; ++i) add(*spectrum[size_t(i)], postProcessor);
    if (!features.harmonics) return;
    const YString harmonics = section("Harmonics");
    for (int32_t k = 0; k < YModulatorShapeParameters::kSpectrumParameterCount; ++k) {
        add(b.spectrumLevels[k], harmonics);
        add(b.spectrumPhases[k], harmonics);
    }
}
