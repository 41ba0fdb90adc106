#pragma once
#include "io/module/YModule.h"

// The product's module object: a module that knows the product's data
// folder name. The module registry makes it for the product's name.
// Threads: as YModule.
class YProductModule : public YModule {
public:
    // The module registry's factory.
    static YModule* Create(const YString& name);
};
