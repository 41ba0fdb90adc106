// Part of the plug-in's shared library only: the libraries below this one
// reach audio files through hooks, which the library installs when a host
// loads it, before any plug-in exists; and the GUI settings learn the
// program's sample folder, the default of "SampleRoot", before "GPU.xml" is
// read.
#include "editor/media/YLevelAudioReader.h"
#include "gui/core/YWindows.h"
#include "media/YAudioFile.h"
#include "media/YCustomSampleFLAC.h"

namespace {

[[maybe_unused]] const bool codecsInstalled = (InstallCustomSampleFLAC(), InstallLevelAudioReader(), true);

bool SetDefaultSampleRoot() {
    YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    settings.defaultSampleRoot = YAudioFile::GetDefaultSampleFolder();
    settings.sampleRoot = settings.defaultSampleRoot;
    return true;
}

[[maybe_unused]] const bool sampleRootSet = SetDefaultSampleRoot();

} // namespace
