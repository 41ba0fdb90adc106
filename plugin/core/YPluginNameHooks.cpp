/*
 * Answers a host's name and bus queries from the plug-in's names and configuration, read afresh on
 * each call through Self.
 */
#include "plugin/core/YPluginNameHooks.h"

#include "plugin/core/YAudioPluginBase.h"

const YAudioPluginBase& YPluginNameHooks::Self() const noexcept {
    // The downcast is unchecked: it holds only while every object with these hooks is a
    // YAudioPluginBase.
    return static_cast<const YAudioPluginBase&>(*this);
}

YString YPluginNameHooks::GetDisplayName() const {
    return Self().GetNames().displayName;
}

int32_t YPluginNameHooks::GetOutputBusCount() const {
    return Self().GetConfiguration().outputBusCount;
}

YString YPluginNameHooks::GetInputName(int32_t index) const {
    const int32_t buses = Self().GetConfiguration().inputBusCount;
    // With two buses, index 1 gives "Sidechain"; with three it gives "In 2", as numbering starts
    // at 1.
    if (buses == 2) return YString::ConstructAnsi(index == 1 ? "Sidechain" : "In");
    if (buses == 1) return YString::ConstructAnsi("In");
    return YString::ConstructAnsi("In ").Append(YString::FromInteger(index + 1));
}

YString YPluginNameHooks::GetOutputName(int32_t index) const {
    // A count of 0 also gives the unnumbered name.
    if (Self().GetConfiguration().outputBusCount <= 1) return YString::ConstructAnsi("Out");
    return YString::ConstructAnsi("Out ").Append(YString::FromInteger(index + 1));
}
