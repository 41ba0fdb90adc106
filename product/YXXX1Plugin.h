#pragma once
#include "product/YXXXPlugin.h"

// The second of the product's classes: the limits of the full product line
// (100 multiparameters, 128 MIDI controllers, 16 modulators) before the
// description chooses its own.
// Threads: built and destroyed on the host's UI thread.
class YXXX1Plugin : public YXXXPlugin {
public:
    explicit YXXX1Plugin(const YPluginCreationInfo& info);
};
