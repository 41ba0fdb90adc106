// Part of the plug-in's shared library only: the libraries below this one
// reach audio files through hooks, which the library installs when a host
// loads it, before any plug-in exists.
#include "media/YCustomSampleFLAC.h"

namespace {

[[maybe_unused]] const bool codecsInstalled = (InstallCustomSampleFLAC(), true);

} // namespace
