#include "modules/dynamics/EqBandParameterSet.h"

#include "plugin/core/YAudioPluginBase.h"

EqBandParameterSet::EqBandParameterSet() = default;
EqBandParameterSet::~EqBandParameterSet() = default;

void EqBandParameterSet::BindToBands() {}

void EqBandParameterSet::RegisterParameters(YAudioPluginBase& /*plugin*/) {}
