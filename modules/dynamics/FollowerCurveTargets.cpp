/*
 * Gathers the curves of the follower slots and passes their parameters to the host table when it
 * asks. Bind only stores a pointer to the preprocessor, so that object has to outlive its slot's
 * use here.
 */
#include "modules/dynamics/FollowerCurveTargets.h"

#include "dsp/YFilterBandParameters.h"
#include "parameters/envelope/YEnvelope.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginConfiguration.h"

void FollowerCurveTargets::Bind(YAudioPlugin& engine, int32_t k, const YString& panelName,
                                YFilterBandParameters& preprocessor, bool preprocessors,
                                YEnvelope& transformOut, YEnvelope& transformIn, bool transformations) {
    // Slots run from 0 to 3; another index is ignored without a report.
    if (k < 0 || k >= kSlotCount) return;
    Slot& slot = slots[size_t(k)];
    if (preprocessors) {
        preprocessor.name = panelName;
        slot.preprocessor = &preprocessor;
    }
    if (transformations) {
        const bool acm = YPluginConfiguration::IsACMEnabled();
        slot.transformOut.Setup(transformOut, JoinWithDash(panelName, YString::Static("Transformation")),
                                acm);
        slot.transformIn.Setup(transformIn, JoinWithDash(panelName, YString::Static("Input transformation")),
                               acm);
        slot.transformations = true;
    }
    // However many slots are bound, the set joins the table once; a second entry would list each
    // parameter twice.
    if (!listed && (preprocessors || transformations)) {
        engine.GetHostTable().AddParameterSet(this, false);
        listed = true;
    }
}

void FollowerCurveTargets::AddParameters(YHostParameterTable& table) {
    for (Slot& slot : slots) {
        // Slots that were never bound add nothing.
        if (slot.preprocessor)
            slot.preprocessor->RegisterParameters([&](YParameter& parameter, const YString& prefix) {
                table.AddParameter(&parameter, prefix);
            });
        if (slot.transformations) {
            slot.transformOut.RegisterParameters(table);
            slot.transformIn.RegisterParameters(table);
        }
    }
}

int32_t FollowerCurveTargets::GetTargetCount() const noexcept {
    int32_t count = 0;
    // Two slots with both kinds and a third with only a preprocessor give 3 + 3 + 1 = 7.
    for (const Slot& slot : slots) count += (slot.preprocessor ? 1 : 0) + (slot.transformations ? 2 : 0);
    return count;
}
