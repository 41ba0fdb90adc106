#pragma once

class YXMLItem;

// Mixes source into target at random (the randomizer merges stored presets
// into the current settings so), drawing from the process-wide random state;
// the subitems of source that were matched are deleted from it.
// Threads: the thread that works on both trees; the random state is shared.
void RandomMerge(YXMLItem& target, YXMLItem& source, bool recursive);
