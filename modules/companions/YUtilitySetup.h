#pragma once
#include <cstdint>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"

class YParameterOwner;

// How the utility's stages make their parameters: every section switched and
// collapsed at first, reals at their defaults, switches off with a version.
// Threads: UI thread (parameter creation).
class YUtilitySetup {
public:
    explicit YUtilitySetup(YParameterOwner& owner) : owner(owner) {}

    static YString Text(const char* text);
    // A help text kept in the global text registry under name.
    static YString Named(const char* name);

    void Real(YRangedParameter& p, double def, const char* name, const char* id, const YString& help);
    void Section(YSectionParameter& s, const char* name, const char* id, const YString& help);
    // A switch, off, whose version and control integer are tag.
    void Toggle(YBoolParameter& b, const char* name, const char* id, const YString& help, int32_t tag);
    void Choice(YChoiceParameter& c, const char* name, const char* id, const YString& help);
    YParameterOwner& Owner() noexcept { return owner; }

private:
    YParameterOwner& owner;
};
