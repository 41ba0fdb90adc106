/*
 * Turns plain C strings into the texts and ids that parameters need, and gives a ranged parameter
 * its limits and starting value before registering it.
 */
#include "modules/dynamics/YDynamicsParameterSetup.h"

#include <cstring>

#include "io/module/YGlobalRegistry.h"

namespace YDynamicsParameterSetup {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

YString Numbered(const char* base, int32_t number) {
    YString id = Text(base);
    id.Append(YString::FromInteger(number));
    return id;
}

YString Help(const char* textOrName) {
    if (std::strncmp(textOrName, "D_", 2) == 0)
        return YGlobalRegistry::Get().GetExpandedText(Text(textOrName));
    return Text(textOrName);
}

void SetupRanged(YRangedParameter& parameter, YParameterOwner* owner, const YString& name, const YString& id,
                 const YString& help, double min, double max, double defaultValue) {
    YValue& value = parameter.Member();
    // The range comes before the default and the value, since a default such as 96 lies outside
    // the constructors' placeholder range of 0 to 1.
    value.SetRange(min, max);
    value.SetDefault(defaultValue);
    if (value.GetValue() != defaultValue) value.SetValue(defaultValue);
    YParameter::SetupReal(parameter, owner, name, id, help);
}

} // namespace YDynamicsParameterSetup
