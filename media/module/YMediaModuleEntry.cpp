// Compiled into every program and library that links the media library (an
// interface source of ylib_media): a static library's object that nothing
// calls would never be linked. With it, whatever reaches the signal
// generator's store (the plug-in, the renderer, the audio tower's tests)
// writes and reads custom samples as FLAC from load on, before any plug-in
// exists.
#include "media/YCustomSampleFLAC.h"

namespace YMediaModuleEntryDetail {

[[maybe_unused]] const bool customSampleFLACInstalled = (InstallCustomSampleFLAC(), true);

} // namespace YMediaModuleEntryDetail
