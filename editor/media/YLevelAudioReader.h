#pragma once
#include "core/YString.h"

struct YLevelAudio;

// The audio files behind the envelope's "Convert audio level into graph"
// window: a file decoded by the audio file readers into one array per
// channel. Throws the reader's YException, or "The file is too long." past
// 2^31 - 1 samples; into is written only when the file loaded.
// Threads: the GUI thread.
void ReadLevelAudio(const YString& path, YLevelAudio& into);

// Makes ReadLevelAudio the level window's reader (the plug-in's library
// does it when it loads).
void InstallLevelAudioReader();
