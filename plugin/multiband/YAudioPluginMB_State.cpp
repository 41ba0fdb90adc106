// The state of YAudioPluginMB: the crossover's choices by name, the stored
// switches and values, the band count with the bands' values, and each
// band's own state. UI thread, with the plug-in's locks held for a load.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "io/xml/YXMLItem.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "plugin/multiband/YMultibandText.h"

namespace YAudioPluginMBStateDetail {

// The old name of "Parallel".
const char* const kDisabledItems[] = {"Disabled"};

// Case-insensitive index of text among count names; -1 when none.
int32_t FindName(const YString& text, const char* const* names, int32_t count) {
    // The comparison runs on the UTF-8 bytes of the text. The length test comes first, so a mere
    // beginning such as "24dB" does not match "24dB/oct", and the index into name below stays
    // inside it.
    const std::string t = text.ToUtf8();
    for (int32_t i = 0; i < count; ++i) {
        const char* name = names[i];
        if (t.size() != std::strlen(name)) continue;
        bool same = true;
        // std::tolower takes values of unsigned char or EOF, so bytes above 127 must be cast
        // first; as negative chars they would be undefined behaviour. The loop stops at the first
        // difference.
        for (size_t k = 0; k < t.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(t[k])) ==
                   std::tolower(static_cast<unsigned char>(name[k]));
        if (same) return i;
    }
    return -1;
}

// Callers read a null result as a missing key and choose their own fallback for it.
const YXMLAttribute* Find(YXMLStore& store, const YString& key) {
    return store.item->FindAttribute(YHashedString().Assign(key));
}

void Write(YXMLStore& store, const YString& key, const YVariant& value) {
    store.item->SetAttribute(YHashedString().Assign(key), value);
}

// A plain value under key: written when it differs from the default; read,
// held to the range (a value that is not a number reads as the default).
void StoreReal(YXMLStore& store, const YString& key, YRangedParameter& p) {
    YValue& v = p.Member();
    if (store.IsWriting()) {
        // A value within 1e-10 of the default leaves no attribute, and a missing key reads back as
        // the default. Changing a parameter's default therefore also changes what states saved at
        // the old default load as.
        if (std::fabs(v.GetValue() - v.GetDefault()) >= 1e-10) {
            YVariant value;
            value.SetDouble(v.GetValue());
            Write(store, key, value);
        }
        return;
    }
    double x = v.GetDefault();
    if (const YXMLAttribute* a = Find(store, key)) x = a->GetValue().GetDouble();
    // This test has to come before the clamp: comparisons with a NaN are false, so std::clamp
    // would hand it on. An infinity also becomes the default here and not the end of the range.
    if (!std::isfinite(x)) x = v.GetDefault();
    v.SetValue(std::clamp(x, v.GetMin(), v.GetMax()));
    p.SyncCurrentValue();
}

// A switch kept in a member: written when it differs from fallback, read as
// fallback when missing.
void StoreFlag(YXMLStore& store, const YString& key, bool& flag, bool fallback) {
    if (store.IsWriting()) {
        // One fallback serves both directions, so a flag left out on writing comes back unchanged.
        // With fallback true, a true flag writes nothing and a false one writes 0.
        if (flag != fallback) {
            YVariant value;
            value.SetInt8(flag ? 1 : 0);
            Write(store, key, value);
        }
        return;
    }
    const YXMLAttribute* a = Find(store, key);
    flag = a ? a->GetValue().GetBool() : fallback;
}

void StoreSwitch(YXMLStore& store, const YString& key, YBoolParameter& p) {
    // The parameter has no bool member to bind to, so a local copy goes through StoreFlag. It is
    // put back only on a read; writing leaves the parameter untouched.
    bool on = p.IsOn();
    StoreFlag(store, key, on, p.GetDefault());
    if (!store.IsWriting()) p.SetOn(on);
}

// The analog mode and the crossover type by name; a state without the type
// reads it from the older switches.
void StoreCrossoverChoices(YXMLStore& store, YMultibandParameters& parameters) {
    using YMultibandText::Text;
    const bool writing = store.IsWriting();
    // Analog mode by name; an unknown or missing name gives "24dB/oct".
    {
        const YString key = Text("CrossoverMode");
        if (writing) {
            YVariant v;
            // The clamp keeps an index outside 0 to 7 from reading past the name table. Unlike the
            // plain values, the name is written even at its default, so the state does not depend
            // on what the default is.
            v.SetText(Text(YMultibandParameters::kSlopeNames[std::clamp(parameters.AnalogMode().GetIndex(),
                                                                        int32_t(0), int32_t(7))]));
            Write(store, key, v);
        } else {
            const YXMLAttribute* a = Find(store, key);
            const int32_t index =
                a ? FindName(a->GetValue().GetString(), YMultibandParameters::kSlopeNames, 8) : -1;
            // FindName's -1, for a missing or unknown name, becomes step 3. The 8 passed above and
            // the clamp's 7 must both follow the length of kSlopeNames.
            parameters.AnalogMode().Member().SelectStep(index < 0 ? 3 : index);
        }
    }
    {
        const YString key = Text("CrossoverType");
        if (writing) {
            YVariant v;
            v.SetText(Text(YMultibandParameters::kTypeNames[std::clamp(parameters.CrossoverType().GetIndex(),
                                                                       int32_t(0), int32_t(13))]));
            Write(store, key, v);
        } else if (const YXMLAttribute* a = Find(store, key)) {
            const YString text = a->GetValue().GetString();
            int32_t index = FindName(text, YMultibandParameters::kTypeNames, 14);
            // The older name is tested after the table and overrides its result, so "Disabled" in
            // any letter case selects kParallel and does not end up as type 0 like other unknown
            // names.
            if (FindName(text, kDisabledItems, 1) == 0) index = YAudioPluginMB::kParallel;
            parameters.CrossoverType().Member().SelectStep(index < 0 ? 0 : index);
        } else {
            // Older switches are read only when the type's key is missing, and a missing switch
            // counts as off.
            auto flag = [&](const char* k) {
                const YXMLAttribute* f = Find(store, Text(k));
                return f && f->GetValue().GetBool();
            };
            // The order of the tests settles states with several switches on: disabled wins over
            // level, and level over linear phase. LinearPhaseCrossover with the fixed Q switch
            // gives kHybrid; the fixed Q switch alone changes nothing and leaves kAnalog.
            const bool linear = flag("LinearPhaseCrossover"), fixedQ = flag("LinearPhaseCrossoverFixedQ");
            int32_t index = YAudioPluginMB::kAnalog;
            if (flag("CrossoverDisabled"))
                index = YAudioPluginMB::kParallel;
            else if (flag("CrossoverLevel"))
                index = YAudioPluginMB::kLevel;
            else if (linear)
                index = fixedQ ? YAudioPluginMB::kHybrid : YAudioPluginMB::kLinearPhase;
            parameters.CrossoverType().Member().SelectStep(index);
        }
    }
}

} // namespace YAudioPluginMBStateDetail

using namespace YAudioPluginMBStateDetail;
using namespace YMultibandText;

// One pass serves saving and loading, with store.IsWriting() choosing the direction, so a key
// cannot be written under one name and read under another. The band count has to be settled before
// the band plug-ins are visited, because their loop runs up to bandCount.
void YAudioPluginMB::Store(YXMLStore& store) {
    const bool writing = store.IsWriting();
    StoreCrossoverChoices(store, parameters);
    StoreFlag(store, Text("DryWetAffectsInputGain"), settings.dryWetAffectsInputGain, false);
    StoreFlag(store, Text("DryWetAffectsInputPan"), settings.dryWetAffectsInputPan, true);
    // The fallback for this flag and the next comes from the module's settings bits, so the same
    // missing key can read as true in one module and as false in another.
    StoreFlag(store, Text("MBDryWetAffectsInputGain"), settings.mbDryWetAffectsInputGain,
              settings.Has2(YMultibandSettings::kDefaultMBDryWetAffectsInputGain));
    StoreFlag(store, Text("MBDryWetAffectsOutputGain"), settings.mbDryWetAffectsOutputGain,
              settings.Has2(YMultibandSettings::kDefaultMBDryWetAffectsOutputGain));
    StoreFlag(store, Text("FilterSideChain"), settings.filterSideChain, true);
    StoreFlag(store, Text("CollapsedBandEditor"), settings.collapsedBandEditor, false);
    StoreFlag(store, Text("CollapsedMultiBandMeters"), settings.collapsedMultiBandMeters, true);
    StoreReal(store, Text("CrossoverLevelSlope"), parameters.LevelSlope());
    StoreReal(store, Text("CrossoverLevelValue"), parameters.LevelValue());
    StoreReal(store, Text("CSSpectralResolution"), parameters.SpectralResolution());
    StoreReal(store, Text("CSSlope"), parameters.Tone());
    StoreReal(store, Text("CSSmoothing"), parameters.Smoothing());
    StoreReal(store, Text("CSTransientResolution"), parameters.TransientResolution());
    StoreReal(store, Text("CSTransientRelease"), parameters.TransientRelease());
    {
        const YString name = Text("CrossoverAnalyzer2");
        // GetOrAddSubItem would create the item, so a read looks for it first; without one the
        // analyzer keeps its present state.
        if (writing || store.item->FindSubItem(name)) {
            YXMLStore sub{store.flags, &store.item->GetOrAddSubItem(name)};
            analyzer.Store(sub);
        }
    }
    // With fixed bands the whole block is skipped in both directions: link, band count, edges and
    // the bands' gains, panoramas and switches are neither saved nor changed by a load.
    if (!settings.Has(YMultibandSettings::kFixedBands)) {
        const YString key = Text("Link");
        if (writing) {
            YVariant v;
            v.SetInt8(linkBands.load() ? 1 : 0);
            // Link is written in both positions, and a read without the key keeps the present
            // value instead of falling back to a default.
            Write(store, key, v);
        } else if (const YXMLAttribute* a = Find(store, key)) {
            linkBands.store(a->GetValue().GetBool());
        }
        StoreBandCount(store);
    }
    if (settings.Has(YMultibandSettings::kHasDryWet)) {
        StoreReal(store, Text("DryWet"), parameters.DryWet());
        StoreFlag(store, Text("DryWet0"), settings.dryWetPinnedDry, false);
        StoreFlag(store, Text("DryWet100"), settings.dryWetPinnedWet, false);
    }
    if (settings.Has(YMultibandSettings::kHasDryWet2)) {
        StoreReal(store, Text("DryWet2"), parameters.DryWet2());
        // These keys are "DryWet2" followed by 0 or 100, matching "DryWet0" and "DryWet100" above.
        // They are part of the saved format, so they must stay as spelled.
        StoreFlag(store, Text("DryWet20"), settings.dryWet2PinnedDry, false);
        StoreFlag(store, Text("DryWet2100"), settings.dryWet2PinnedWet, false);
    }
    if (settings.Has(YMultibandSettings::kHasInputGain))
        StoreReal(store, Text("InputGain"), parameters.InputGain());
    if (settings.Has(YMultibandSettings::kHasOutputGain))
        StoreReal(store, Text("OutputGain"), parameters.OutputGain());
    if (settings.Has(YMultibandSettings::kHasTempGain))
        StoreReal(store, Text("TempGain"), parameters.TempGain());
    if (settings.Has2(YMultibandSettings::kMasterSwitchable))
        StoreFlag(store, Text("MasterEnabled"), settings.masterEnabled, true);
    // The child plug-ins get just the direction and the key style; other flags of this store stop
    // here, whereas the analyzer above receives them all.
    const uint8_t subFlags = uint8_t(store.flags & (YXMLStore::kWriting | YXMLStore::kShortKeys));
    if (masterPlugin) {
        // A read of a state without "master" adds an empty item, so the master plug-in still goes
        // through its own load.
        YXMLStore sub{subFlags, &store.item->GetOrAddSubItem(Text("master"))};
        masterPlugin->GetStateStore().StoreChildState(sub);
    }
    // "band0" alone tells the per-band layout from the older one. The loop is bounded by bandCount
    // and by the plug-ins that exist, so a fixed-band count larger than the vector cannot index
    // past it.
    if (writing || store.item->FindSubItem(Text("band0"))) {
        for (int32_t i = 0; i < bandCount && i < int32_t(bandPlugins.size()); ++i) {
            YXMLStore sub{subFlags, &store.item->GetOrAddSubItem(Numbered("band", i))};
            bandPlugins[size_t(i)]->GetStateStore().StoreChildState(sub);
        }
    } else if (!bandPlugins.empty()) {
        // An older single-band state: band 0 reads the whole item.
        bandCount = 1;
        // Only a read gets here, since writing takes the branch above. The sub-store points at the
        // module's own item, where the band's keys lie beside the module's, and the count of 1
        // replaces what StoreBandCount read.
        YXMLStore sub{subFlags, store.item};
        bandPlugins[0]->GetStateStore().StoreChildState(sub);
    }
    YModulatorPlugin::Store(store);
}
void YAudioPluginMB::StoreBandCount(YXMLStore& store) {
    const YString key = Text("BandCount");
    if (store.IsWriting()) {
        // A count of 1 is left out because a missing key reads as 1.
        if (bandCount != 1) {
            YVariant v;
            v.SetInt(bandCount);
            Write(store, key, v);
        }
    } else {
        const YXMLAttribute* a = Find(store, key);
        // The upper limit is at least 1 even without plug-ins, since std::clamp is undefined when
        // its upper bound lies below its lower one. With 4 plug-ins a stored 9 becomes 4.
        const int32_t plugins = std::max(int32_t(bandPlugins.size()), int32_t(1));
        bandCount = a ? std::clamp(a->GetValue().GetInt(), int32_t(1), plugins) : 1;
    }
    // Neighbouring bands share an edge, so 3 bands store Limit0 and Limit1 and one band stores
    // none. On a read bandCount is already the loaded count; edges and bands beyond it keep their
    // present values.
    for (int32_t i = 0; i + 1 < bandCount && i < parameters.EdgeCount(); ++i)
        StoreReal(store, Numbered("Limit", i), parameters.BandEdge(i));
    for (int32_t i = 0; i < bandCount && i < parameters.BandCount(); ++i) {
        StoreReal(store, Numbered("Gain", i), parameters.BandGain(i));
        StoreReal(store, Numbered("Pan", i), parameters.BandPanorama(i));
        StoreSwitch(store, Numbered("Mute", i), parameters.BandMute(i));
        StoreSwitch(store, Numbered("Bypass", i), parameters.BandBypass(i));
    }
}
