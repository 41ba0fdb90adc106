// In the plug-in's shared library only: the level window reaches audio files
// through a hook, which the library installs when a host loads it, before
// any plug-in exists; and the GUI settings learn the program's sample
// folder, the default of "SampleRoot", before "GPU.xml" is read. (The FLAC
// form of custom samples comes with the media library itself.)
#include "editor/media/YLevelAudioReader.h"
#include "gui/core/YWindows.h"
#include "media/YAudioFile.h"

namespace {

[[maybe_unused]] const bool levelReaderInstalled = (InstallLevelAudioReader(), true);

bool SetDefaultSampleRoot() {
    YGlobalGUISettings& settings = YWindows::GetGlobalSettings();
    settings.defaultSampleRoot = YAudioFile::GetDefaultSampleFolder();
    settings.sampleRoot = settings.defaultSampleRoot;
    return true;
}

[[maybe_unused]] const bool sampleRootSet = SetDefaultSampleRoot();

} // namespace
