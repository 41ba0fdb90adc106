/*
 * Sets up the utility's parameters by handing each one, with the shared owner and its name and id
 * turned into YString, to the matching YParameter set-up call.
 */
#include "modules/companions/YUtilitySetup.h"

#include "io/module/YGlobalRegistry.h"
#include "parameters/YParameter.h"

YString YUtilitySetup::Text(const char* text) {
    return YString::ConstructAnsi(text);
}

YString YUtilitySetup::Named(const char* name) {
    return YGlobalRegistry::Get().GetExpandedText(Text(name));
}

void YUtilitySetup::Real(YRangedParameter& p, double def, const char* name, const char* id,
                         const YString& help) {
    // SetupReal takes no default of its own, so def reaches the parameter only through its member.
    p.Member().SetDefault(def);
    YParameter::SetupReal(p, &owner, Text(name), Text(id), help);
}

void YUtilitySetup::Section(YSectionParameter& s, const char* name, const char* id, const YString& help) {
    YParameter::SetupSwitchedSection(s, &owner, Text(name), Text(id), help, 0, false);
    // The two collapse bits are OR-ed in, so flags that SetupSwitchedSection left set survive; the
    // cast narrows the int result back to the flag byte.
    s.SetFlags1(
        uint8_t(s.GetFlags1() | YSectionParameter::kCollapsible | YSectionParameter::kCollapsedByDefault));
    s.SetCollapsed(true);
}

void YUtilitySetup::Toggle(YBoolParameter& b, const char* name, const char* id, const YString& help,
                           int32_t tag) {
    YParameter::SetupSwitch(b, &owner, Text(name), Text(id), help, false, tag, 0);
    b.SetVersion(tag);
}

void YUtilitySetup::Choice(YChoiceParameter& c, const char* name, const char* id, const YString& help) {
    YParameter::SetupChoice(c, &owner, Text(name), Text(id), help, 0);
}
