#pragma once
#include "gui/core/YWindowsModule.h"

// The product's module object: a GUI module that knows the product's data
// folder name. The module registry makes it for the product's name.
// Threads: as YModule.
class YProductModule : public YWindowsModule {
public:
    // The module registry's factory.
    static YModule* Create(const YString& name);
};
