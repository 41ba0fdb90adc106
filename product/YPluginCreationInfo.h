#pragma once
#include "core/YString.h"

class YModule;

// What a host dispatcher hands to CreateCustomPlugin: the product's module
// object (found or made through the module registry), its name and category.
struct YPluginCreationInfo {
    YModule* module = nullptr;
    YString productName;
    YString category;
};
