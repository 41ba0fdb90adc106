/*
 * Pairs parameter groups with band items by position and lists the groups' parameters for the
 * host; binding needs the owner that CreateBandParameters sets.
 */
#include "modules/dynamics/EqBandParameterSet.h"

#include "modules/dynamics/EqualizerProcessor.h"
#include "parameters/YParameterModulation.h"

EqBandParameterSet::EqBandParameterSet() = default;
EqBandParameterSet::~EqBandParameterSet() = default;

void EqBandParameterSet::BindToBands() {
    if (!owner) return;
    // The smaller count wins: with 8 groups and 6 items, the last two groups stay unbound.
    const size_t count = std::min(groups.size(), size_t(owner->BandItemCount()));
    for (size_t i = 0; i < count; i++)
        if (groups[i]) groups[i]->Bind(owner->Band(int32_t(i)));
}

void EqBandParameterSet::RegisterParameters(YParameterRegistry& registry) {
    for (size_t band = 0; band < groups.size(); band++) {
        if (!groups[band]) continue;
        YString text = YString::Static("EQ ");
        // Names count from 1, so groups[0] is listed as "EQ 1".
        text.Append(YString::FromInteger(int64_t(band) + 1));
        const YString group = JoinWithDash(name, text);
        for (int32_t i = 0; i < EqBandParameters::kCount; i++)
            if (YParameter* parameter = groups[band]->Member(i)) registry.AddParameter(*parameter, group);
    }
}
